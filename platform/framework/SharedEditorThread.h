#pragma once

#include "platform/framework/EditorLoop.h"

namespace qt {

struct SharedEditorThreadState;

// A share of the one editor thread of a loaded library: it runs the editor loop that carries every
// instance's timer ticks, page messages, editor opening and deferred host notices. The first share
// starts the thread and the last one stops it, so no thread outlives the instances. The loop and
// what keeps it live as long as the last share or the library, whichever is later: a host may end
// its last instance while the library's own objects are being destroyed at exit, or after.
// Every task and timer of a holder must be gone before its share ends.
class SharedEditorThread {
 public:
  // The first share starts the thread; when none can be made it throws, counts for nothing, and
  // the next share starts it.
  SharedEditorThread();
  // The last share stops the thread and waits for it, unless it ends on that thread itself, which
  // then finishes on its own after the current task.
  ~SharedEditorThread();
  SharedEditorThread(const SharedEditorThread&) = delete;
  SharedEditorThread& operator=(const SharedEditorThread&) = delete;

  EditorLoop& Loop() const;

 private:
  SharedEditorThreadState* mShared;
};

}  // namespace qt
