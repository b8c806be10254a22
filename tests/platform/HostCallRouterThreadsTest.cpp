#include "platform/framework/HostCallRouter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LingeringHostCall.h"
#include "tests/support/LockingHost.h"

namespace qt {
namespace {

using Kind = HostCall::Kind;
using Texts = std::vector<std::string>;

std::string Text(const HostCall& call) {
  static const char* const kNames[] = {"begin", "value", "end", "latency", "size", "display", "values"};
  const bool isEdit = call.kind == Kind::kBeginEdit || call.kind == Kind::kPerformEdit || call.kind == Kind::kEndEdit;
  return std::string(kNames[static_cast<int>(call.kind)]) + (isEdit ? " " + std::to_string(call.paramIdx) : "");
}

// The editor loop on a thread of its own, as the library runs it.
class EditorThread {
 public:
  EditorThread() : mThread([this] { mLoop.Run(); }) {}
  ~EditorThread() {
    mLoop.Stop();
    mThread.join();
  }
  EditorLoop& Loop() { return mLoop; }
  // Runs task on the editor thread and waits for it.
  void Run(const std::function<void()>& task) {
    std::promise<void> done;
    mLoop.Post([&] {
      task();
      done.set_value();
    });
    done.get_future().wait();
  }

 private:
  EditorLoop mLoop;
  std::thread mThread;
};

// Once the instance's close returns, no call of the editor thread is inside the host and none
// begins: the close waits for the one under way. The host lingers in the call until the close
// waits for it, and writes down whether the close returned while it was inside (or before it
// entered).
TEST(HostCallRouterThreadsTest, ClosingTheInstanceWaitsForTheEditorThreadsCallUnderWay) {
  EditorThread editor;
  test::LingeringHostCall host;
  HostCallRouter router(3, editor.Loop(), [&](const HostCall&) { host.Enter(); });
  host.Linger([&] { return router.CloseAwaitsCallUnderWay(); });
  editor.Loop().Post([&] { router.Route({.kind = Kind::kLatencyChanged}); });
  ASSERT_TRUE(host.WaitForCall());
  router.CloseInstance();
  host.Closed();
  editor.Run([&] { router.Route({.kind = Kind::kLatencyChanged}); });
  EXPECT_EQ(host.CallsAfterClose(), 0);
}

// A host that holds its lock around the close and takes it in our editor thread's call: neither
// could go on if the close waited for the call. It waits only until its bound, and the call, back
// from the host once the host lets go, makes nothing more: not the rest of its gesture, nor what
// the editor thread reports later.
TEST(HostCallRouterThreadsTest, AnInstanceClosePastItsBoundLeavesTheCallUnderWayBehind) {
  EditorThread editor;
  test::LockingHost host;
  HostCallRouter router(3, editor.Loop(), [&](const HostCall& call) { host.Take(Text(call)); });
  router.OpenEditor(/*hostCallsBackOnUiThread=*/false);  // the editor thread makes the page's calls
  test::CloseHoldingTheHostsLock(host, [&] {
    editor.Loop().Post([&] { router.ReportValue(0, 0.5); });  // begin, value, end
    ASSERT_TRUE(host.WaitFor([](int entered, std::size_t) { return entered == 1; }));
    router.CloseInstance();
    EXPECT_TRUE(host.Made().empty());
  });
  ASSERT_TRUE(host.WaitFor([](int, std::size_t made) { return made == 1; }));
  editor.Run([&] { router.Route({.kind = Kind::kLatencyChanged}); });
  EXPECT_EQ(host.Made(), (Texts{"begin 0"}));
}

// The same host closes the editor while the page's drag is made on our editor thread (a host
// without call-backs on its UI thread). Past the bound the closing thread ends the gesture itself;
// the page's value still inside the host comes after it and nothing follows.
TEST(HostCallRouterThreadsTest, AnEditorClosePastItsBoundEndsThePagesGesturesOnTheClosingThread) {
  EditorThread editor;
  test::LockingHost host;
  HostCallRouter router(3, editor.Loop(), [&](const HostCall& call) { host.Take(Text(call)); });
  router.OpenEditor(/*hostCallsBackOnUiThread=*/false);
  editor.Run([&] {
    router.BeginEdit(0);
    router.ReportValue(0, 0.25);
  });
  ASSERT_EQ(host.Made(), (Texts{"begin 0", "value 0"}));
  const std::thread::id closer = test::CloseHoldingTheHostsLock(host, [&] {
    editor.Loop().Post([&] { router.ReportValue(0, 0.5); });
    ASSERT_TRUE(host.WaitFor([](int entered, std::size_t) { return entered == 3; }));
    router.BeginEditorClose();
    router.EndEditorClose(CloseDeadlineFromNow());
    EXPECT_EQ(host.Made(), (Texts{"begin 0", "value 0", "end 0"}));
  });
  ASSERT_TRUE(host.WaitFor([](int, std::size_t made) { return made == 4; }));
  editor.Run([&] { router.ReportValue(1, 0.5); });  // the page's, after its editor closed
  EXPECT_EQ(host.Made(), (Texts{"begin 0", "value 0", "end 0", "value 0"}));
  const std::vector<std::thread::id> threads = host.Threads();
  ASSERT_EQ(threads.size(), 4u);
  EXPECT_EQ(threads[2], closer);
  EXPECT_NE(threads[3], closer);
}

// Sizes of the open editor and the page's calls wait for the host's UI thread. Another host thread
// that reports a call meanwhile (a latency change at a new sample rate) makes its own call only;
// what waits is made on the UI thread.
TEST(HostCallRouterThreadsTest, CallsForTheHostsUiThreadAreMadeThereOnlyWhateverThreadMakesCalls) {
  EditorLoop loop;
  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> made;
  HostCallRouter router(3, loop, [&](const HostCall& call) {
    const std::lock_guard lock(mutex);
    made.emplace_back(Text(call), std::this_thread::get_id());
  });
  router.OpenEditor(/*hostCallsBackOnUiThread=*/true);  // this thread is the host's UI thread
  loop.Post([&] {
    router.RouteToUiThreadOnly({.kind = Kind::kResizeView, .width = 400, .height = 300});
    router.ReportValue(0, 0.5);
  });
  loop.AdvanceBy(EditorLoop::Duration(0));
  std::thread other([&] { router.Route({.kind = Kind::kLatencyChanged}); });
  const std::thread::id otherId = other.get_id();
  other.join();
  router.RunQueued();
  const std::vector<std::pair<std::string, std::thread::id>> expected = {
      {"latency", otherId},
      {"size", std::this_thread::get_id()},
      {"begin 0", std::this_thread::get_id()},
      {"value 0", std::this_thread::get_id()},
      {"end 0", std::this_thread::get_id()}};
  EXPECT_EQ(made, expected);
}

}  // namespace
}  // namespace qt
