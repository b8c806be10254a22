#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qt::test {

// A slow host's call back from the plug-in (a latency notice that makes the host recompute): the
// call stays until the host has ended the instance (its close returned), or a while. Counts the
// calls that are inside it, or enter it, once the close has returned: each one is a call into a
// host that may already have freed what it keeps for the plug-in.
class LingeringHostCall {
 public:
  // The host's handler: lingers when asked to.
  void Enter() {
    std::unique_lock lock(mMutex);
    if (mClosed) ++mAfterClose;
    ++mEntered;
    mChanged.notify_all();
    if (mLinger) mChanged.wait_for(lock, std::chrono::milliseconds(200), [this] { return mClosed; });
    if (mClosed) ++mAfterClose;
  }
  void Linger() {
    std::lock_guard lock(mMutex);
    mLinger = true;
  }
  // Waits until a call entered since the last wait; false only past a bound no working build reaches.
  bool WaitForCall() {
    std::unique_lock lock(mMutex);
    const bool entered = mChanged.wait_for(lock, std::chrono::seconds(20), [this] { return mEntered > 0; });
    mEntered = 0;
    return entered;
  }
  // The host's close returned.
  void Closed() {
    std::lock_guard lock(mMutex);
    mClosed = true;
    mChanged.notify_all();
  }
  int CallsAfterClose() {
    std::lock_guard lock(mMutex);
    return mAfterClose;
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  int mEntered = 0;
  bool mLinger = false;
  bool mClosed = false;
  int mAfterClose = 0;
};

}  // namespace qt::test
