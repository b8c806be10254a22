#pragma once

#include "platform/framework/EditorLoop.h"

namespace qt {

// A share of the one editor thread of a loaded library: it runs the editor loop that carries every
// instance's timer ticks, page messages, editor opening and deferred host notices. The first share
// starts the thread and the last one stops it, so no thread outlives the instances (and none is
// joined while the library is being unloaded). Every task and timer of a holder must be gone
// before its share ends.
class SharedEditorThread {
 public:
  SharedEditorThread();
  // The last share stops the thread and waits for it, unless it ends on that thread itself, which
  // then finishes on its own after the current task.
  ~SharedEditorThread();
  SharedEditorThread(const SharedEditorThread&) = delete;
  SharedEditorThread& operator=(const SharedEditorThread&) = delete;

  EditorLoop& Loop() const;
};

}  // namespace qt
