#pragma once

#include "platform/framework/EditorLoop.h"

#include <thread>

namespace qt::vst3 {

// The instance's editor thread: runs its editor loop (timer ticks, deferred host notices). Started
// once the instance is fully built and stopped before it is torn down, so no tick ever meets a
// half-built or half-destroyed instance.
class EditorThread {
 public:
  EditorThread() = default;
  ~EditorThread() { Stop(); }
  EditorThread(const EditorThread&) = delete;
  EditorThread& operator=(const EditorThread&) = delete;

  EditorLoop& Loop() { return mLoop; }
  void Start();
  // Returns once the loop has stopped; must not be called from the loop's own thread.
  void Stop();

 private:
  EditorLoop mLoop;
  std::thread mThread;
};

}  // namespace qt::vst3
