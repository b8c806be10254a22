#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace qt::test {

// A host that serialises its calls per plug-in: it holds a lock of its own around its closes and
// takes it in every call the plug-in makes into it. Writes the calls down with the thread each
// came on; a call counts as entered once it reached the host, inside or waiting at the lock.
class LockingHost {
 public:
  std::recursive_mutex lock;

  // The host's handler of one call, described by `what`.
  void Take(std::string what) {
    {
      std::lock_guard guard(mMutex);
      ++mEntered;
      mChanged.notify_all();
    }
    const std::lock_guard hold(lock);
    std::lock_guard guard(mMutex);
    mMade.push_back(std::move(what));
    mThreads.push_back(std::this_thread::get_id());
    mChanged.notify_all();
  }
  // Until done(entered, made) holds; false only past a bound no working build reaches.
  bool WaitFor(const std::function<bool(int entered, std::size_t made)>& done) {
    std::unique_lock guard(mMutex);
    return mChanged.wait_for(guard, std::chrono::seconds(20), [&] { return done(mEntered, mMade.size()); });
  }
  std::vector<std::string> Made() {
    std::lock_guard guard(mMutex);
    return mMade;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard guard(mMutex);
    return mThreads;
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  int mEntered = 0;
  std::vector<std::string> mMade;
  std::vector<std::thread::id> mThreads;
};

// Runs the host's close on a thread of its own, holding the host's lock around it, and returns
// that thread's id. A close that does not return ends the test program, whose stuck threads would
// hang it.
inline std::thread::id CloseHoldingTheHostsLock(LockingHost& host, const std::function<void()>& close) {
  auto closed = std::async(std::launch::async, [&] {
    const std::lock_guard hold(host.lock);
    close();
    return std::this_thread::get_id();
  });
  if (closed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the close waited for a call that waits for the host's lock";
    std::_Exit(1);
  }
  return closed.get();
}

}  // namespace qt::test
