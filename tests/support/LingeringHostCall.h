#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace qt::test {

// A slow host's call back from the plug-in (a latency notice that makes the host recompute). Asked
// to linger, the call stays until the host's close waits for it, or until the test has seen the
// close return. Counts the calls that are inside it, or enter it, once the close has returned: each
// one is a call into a host that may already have freed what it keeps for the plug-in.
class LingeringHostCall {
 public:
  // The host's handler: lingers when asked to.
  void Enter() {
    std::unique_lock lock(mMutex);
    if (mClosed) ++mAfterClose;
    ++mEntered;
    mChanged.notify_all();
    // The close's state is the plug-in's, which tells nobody of it: it is asked again and again.
    while (mCloseWaits && !mClosed && !mCloseWaits()) mChanged.wait_for(lock, std::chrono::milliseconds(1));
    if (mClosed) ++mAfterClose;
  }
  // From now on a call lingers until closeWaits() says that the close waits for it.
  void Linger(std::function<bool()> closeWaits) {
    std::lock_guard lock(mMutex);
    mCloseWaits = std::move(closeWaits);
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
  std::function<bool()> mCloseWaits;
  int mEntered = 0;
  bool mClosed = false;
  int mAfterClose = 0;
};

}  // namespace qt::test
