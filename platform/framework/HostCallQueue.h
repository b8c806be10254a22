#pragma once

#include <mutex>
#include <vector>

namespace qt {

// Calls into the host that must be made on the host's UI thread, queued from our editor thread and
// made when the host calls back on that thread (a run loop woken by the descriptor, or an idle call).
// Not for the audio thread: queuing allocates.
class HostCallQueue {
 public:
  struct Call {
    enum class Kind { kBeginEdit, kPerformEdit, kEndEdit, kLatencyChanged, kResizeView, kUpdateDisplay, kValuesChanged };
    Kind kind;
    int paramIdx = 0;
    double normalized = 0.0;
    int width = 0;
    int height = 0;
    int view = 0;  // for formats that number their views: the one the call was made for
  };

  HostCallQueue();
  ~HostCallQueue();
  HostCallQueue(const HostCallQueue&) = delete;
  HostCallQueue& operator=(const HostCallQueue&) = delete;

  // Readable while calls wait; the run loop watches it. -1 when none could be made.
  int Descriptor() const { return mEventFd; }

  void Push(const Call& call);
  // Whether PushIfAccepting takes calls in (while the host calls back on its UI thread). Switched
  // under the queue's lock: a call is either queued before the switch, and taken after it, or
  // refused.
  void SetAccepting(bool accepting);
  bool PushIfAccepting(const Call& call);
  // The waiting calls, in order; the descriptor is quiet again.
  std::vector<Call> Take();

 private:
  void WakeUp();

  int mEventFd;
  std::mutex mMutex;
  std::vector<Call> mCalls;
  bool mAccepting = false;
};

}  // namespace qt
