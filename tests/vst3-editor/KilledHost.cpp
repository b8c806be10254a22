// A host that opens the editor in a window of its own and runs its UI loop until it is killed. Once
// the view is attached it writes its window's id to descriptor 3 and closes it.
// Usage: qt_vst3_killed_host BUNDLE
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/vst3-editor/EditorHost.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst3Module.h"

int main(int argc, char** argv) {
  using namespace qt::host;
  constexpr int kReportDescriptor = 3;
  if (argc != 2) return 2;
  Vst3Module module;
  if (!module.Load(argv[1])) {
    std::fprintf(stderr, "%s\n", module.Error().c_str());
    return 1;
  }
  std::string error;
  auto instance = PluginInstance::Create(module.Factory(), &error);
  Display* display = XOpenDisplay(nullptr);
  if (instance == nullptr || display == nullptr) {
    std::fprintf(stderr, "no instance or no display: %s\n", error.c_str());
    return 1;
  }
  EditorHost host(display, *instance->Controller(), 1080, 720);
  if (!host.Open()) return 1;
  dprintf(kReportDescriptor, "%lu\n", host.HostWindow());
  close(kReportDescriptor);
  for (;;) host.Frame().RunOnce(std::chrono::milliseconds(100));
}
