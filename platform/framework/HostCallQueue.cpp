#include "platform/framework/HostCallQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace qt {

HostCallQueue::HostCallQueue() : mEventFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HostCallQueue::~HostCallQueue() {
  if (mEventFd >= 0) close(mEventFd);
}

void HostCallQueue::Push(const Call& call) {
  {
    std::lock_guard lock(mMutex);
    mCalls.push_back(call);
  }
  WakeUp();
}

void HostCallQueue::SetAccepting(bool accepting) {
  std::lock_guard lock(mMutex);
  mAccepting = accepting;
}

bool HostCallQueue::PushIfAccepting(const Call& call) {
  {
    std::lock_guard lock(mMutex);
    if (!mAccepting) return false;
    mCalls.push_back(call);
  }
  WakeUp();
  return true;
}

void HostCallQueue::WakeUp() {
  // A counter that cannot take more is readable all the same: a failed write loses no wake-up.
  const std::uint64_t one = 1;
  if (mEventFd >= 0 && write(mEventFd, &one, sizeof one) < 0) return;
}

std::vector<HostCallQueue::Call> HostCallQueue::Take() {
  std::uint64_t count = 0;
  if (mEventFd >= 0 && read(mEventFd, &count, sizeof count) < 0) count = 0;  // nothing was waiting
  std::lock_guard lock(mMutex);
  return std::exchange(mCalls, {});
}

}  // namespace qt
