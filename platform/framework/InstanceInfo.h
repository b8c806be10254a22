#pragma once

namespace qt {

class EditorLoop;

// What a format entry hands to a new instance: the editor loop that runs the instance's editor
// work and its 50 ms timer. Formats add what they need (the VST 2 host callback, for one).
struct InstanceInfo {
  EditorLoop* editorLoop = nullptr;
};

}  // namespace qt
