#pragma once

#include <string>

namespace qt {

// The editor process ships next to the plug-in library that runs this code.
inline constexpr const char* kEditorProcessName = "qtrelix-editor";

// The editor process's path: kEditorProcessName in the folder of the shared object holding this
// function; empty when there is no executable file there.
std::string EditorProcessPath();

// Whether the program at path starts on this system: run with "--probe", started exactly as the
// editor is (ChildProcess.h: nothing of the host's inherited but standard error, the host's loader
// and GTK settings left out), it exits with 0 before a limit that only a hung start reaches.
bool ProbeEditorProcess(const std::string& path);

// Whether the editor process starts on this system (its toolkit libraries present): it is asked once
// per process with "--probe", which exits at once after loading; later calls give the same answer.
bool EditorProcessCanRun();

}  // namespace qt
