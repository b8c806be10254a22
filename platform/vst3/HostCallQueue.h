#pragma once

#include <pluginterfaces/vst/vsttypes.h>

#include <mutex>
#include <vector>

namespace qt::vst3 {

// Calls into the host that must be made on the host's UI thread, queued from our editor thread and
// made when the host's run loop calls back (an event descriptor wakes it). Not for the audio thread:
// queuing allocates.
class HostCallQueue {
 public:
  struct Call {
    enum class Kind { kBeginEdit, kPerformEdit, kEndEdit, kRestart, kResizeView };
    Kind kind;
    Steinberg::Vst::ParamID id = 0;
    Steinberg::Vst::ParamValue value = 0.0;
    Steinberg::int32 flags = 0;
    int width = 0;
    int height = 0;
  };

  HostCallQueue();
  ~HostCallQueue();
  HostCallQueue(const HostCallQueue&) = delete;
  HostCallQueue& operator=(const HostCallQueue&) = delete;

  // Readable while calls wait; the run loop watches it. -1 when none could be made.
  int Descriptor() const { return mEventFd; }

  void Push(const Call& call);
  // The waiting calls, in order; the descriptor is quiet again.
  std::vector<Call> Take();

 private:
  int mEventFd;
  std::mutex mMutex;
  std::vector<Call> mCalls;
};

}  // namespace qt::vst3
