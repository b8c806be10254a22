#include "platform/framework/HostCallRouter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace qt {
namespace {

using Kind = HostCall::Kind;

// Once the instance's close returns, no call of the editor thread is inside the host and none
// begins: the close waits for the one under way. The host's handler lingers in the call; it
// writes down whether the close returned while it was inside (or before it entered).
TEST(HostCallRouterThreadsTest, ClosingTheInstanceWaitsForTheEditorThreadsCallUnderWay) {
  EditorLoop loop;
  std::thread editorThread([&] { loop.Run(); });
  std::mutex mutex;
  std::condition_variable changed;
  bool inCall = false;
  bool closed = false;
  std::atomic<int> callsAfterClose{0};
  HostCallRouter router(3, loop, [&](const HostCall&) {
    std::unique_lock lock(mutex);
    if (closed) ++callsAfterClose;
    inCall = true;
    changed.notify_all();
    // A slow host: it stays in the call for a while, unless the close returns meanwhile.
    changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return closed; });
    if (closed) ++callsAfterClose;
    inCall = false;
  });
  loop.Post([&] { router.Route({.kind = Kind::kLatencyChanged}); });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return inCall; });
  }
  router.CloseInstance();
  {
    std::lock_guard lock(mutex);
    closed = true;
    changed.notify_all();
  }
  std::promise<void> routed;
  loop.Post([&] {
    router.Route({.kind = Kind::kLatencyChanged});
    routed.set_value();
  });
  routed.get_future().wait();
  loop.Stop();
  editorThread.join();
  EXPECT_EQ(callsAfterClose.load(), 0);
}

}  // namespace
}  // namespace qt
