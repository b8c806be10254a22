#pragma once

namespace qt {

class EditorLoop;

// What a format entry hands to a new instance: the editor loop that runs the instance's editor
// work and its 50 ms timer, and the host's callback for formats whose host hands one to the entry
// (VST 2): a function pointer of full width, cast back to its own type by the format's wrapper.
struct InstanceInfo {
  EditorLoop* editorLoop = nullptr;
  void (*hostCallback)() = nullptr;
};

// info with its editor work on loop: how a format entry places its instances on the library's loop.
inline InstanceInfo WithEditorLoop(InstanceInfo info, EditorLoop& loop) {
  info.editorLoop = &loop;
  return info;
}

}  // namespace qt
