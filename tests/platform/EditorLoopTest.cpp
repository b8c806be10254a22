#include "platform/framework/EditorLoop.h"
#include "platform/framework/SharedEditorThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qt {
namespace {

using Ms = EditorLoop::Duration;

TEST(EditorLoopTest, RunsTasksThenTicksInTimeOrder) {
  EditorLoop loop;
  std::vector<std::string> order;
  loop.AddTimer(Ms(50), [&] { order.push_back("a@" + std::to_string(loop.Now().count())); });
  loop.AddTimer(Ms(30), [&] { order.push_back("b@" + std::to_string(loop.Now().count())); });
  loop.Post([&] { order.push_back("task"); });
  loop.AdvanceBy(Ms(100));
  EXPECT_EQ(order, (std::vector<std::string>{"task", "b@30", "a@50", "b@60", "b@90", "a@100"}));
  EXPECT_EQ(loop.Now(), Ms(100));
}

TEST(EditorLoopTest, RemovedTimerNeverTicksAgainEvenFromItsOwnTick) {
  EditorLoop loop;
  int ticks = 0;
  EditorLoop::TimerId id = 0;
  id = loop.AddTimer(Ms(10), [&] {
    if (++ticks == 2) loop.RemoveTimer(id);
  });
  loop.AdvanceBy(Ms(100));
  EXPECT_EQ(ticks, 2);
}

TEST(EditorLoopTest, TasksPostedByATaskRunInTheSameTurn) {
  EditorLoop loop;
  std::vector<int> order;
  loop.Post([&] {
    order.push_back(1);
    loop.Post([&] { order.push_back(2); });
  });
  loop.AdvanceBy(Ms(0));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Every instance shares the editor thread: a task or tick that fails is dropped, and the rest run.
TEST(EditorLoopTest, ATaskOrTickThatThrowsIsDroppedAndTheLoopGoesOn) {
  EditorLoop loop;
  std::vector<std::string> ran;
  loop.Post([] { throw std::bad_alloc(); });
  loop.Post([&] { ran.push_back("task"); });
  int ticks = 0;
  loop.AddTimer(Ms(10), [&] {
    if (++ticks == 1) throw std::runtime_error("tick");
    ran.push_back("tick");
  });
  EXPECT_NO_THROW(loop.AdvanceBy(Ms(20)));
  EXPECT_EQ(ran, (std::vector<std::string>{"task", "tick"}));
  const int owner = 0;
  loop.Post([] { throw 1; }, &owner);
  EXPECT_NO_THROW(loop.AdvanceBy(Ms(0)));
  loop.RemoveOwner(&owner);  // would wait for ever for a task still marked running
}

TEST(EditorLoopTest, RunsOnItsOwnThreadUntilStopped) {
  EditorLoop loop;
  std::thread thread([&] { loop.Run(); });
  std::promise<std::thread::id> ranOn;
  loop.Post([&] { ranOn.set_value(std::this_thread::get_id()); });
  std::promise<void> ticked;
  bool once = false;
  const EditorLoop::TimerId timer = loop.AddTimer(Ms(1), [&] {
    if (!once) ticked.set_value();
    once = true;
  });
  EXPECT_EQ(ranOn.get_future().get(), thread.get_id());
  ticked.get_future().wait();
  loop.RemoveTimer(timer);  // waits for a tick running on the loop thread
  loop.Stop();
  thread.join();
}

TEST(EditorLoopTest, RemovingAnOwnerDropsItsTasksAndTimersOnly) {
  EditorLoop loop;
  int mine = 0;
  int theirs = 0;
  const int me = 0;
  const int them = 0;
  loop.Post([&] { ++mine; }, &me);
  loop.AddTimer(Ms(10), [&] { ++mine; }, &me);
  loop.Post([&] { ++theirs; }, &them);
  loop.AddTimer(Ms(10), [&] { ++theirs; }, &them);
  loop.RemoveOwner(&me);
  loop.AdvanceBy(Ms(30));
  EXPECT_EQ(mine, 0);
  EXPECT_EQ(theirs, 4);
}

TEST(EditorLoopTest, RemovingAnOwnerWaitsForItsRunningTask) {
  EditorLoop loop;
  std::thread thread([&] { loop.Run(); });
  const int owner = 0;
  std::promise<void> started;
  std::atomic<bool> finished{false};
  loop.Post(
      [&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
      },
      &owner);
  started.get_future().wait();
  EXPECT_FALSE(loop.IsLoopThread());
  loop.RemoveOwner(&owner);
  EXPECT_TRUE(finished.load());
  loop.Stop();
  thread.join();
}

// A close may not wait for ever for a task held elsewhere: with a deadline, RemoveOwner waits for
// the running task only until then, says whether it ended, and the owner's other work is gone all
// the same. A task that ends once the wait has begun is waited for.
TEST(EditorLoopTest, RemovingAnOwnerBeforeADeadlineWaitsForItsRunningTaskOnlyUntilThen) {
  EditorLoop loop;
  std::thread thread([&] { loop.Run(); });
  const int owner = 0;
  for (const bool ends : {false, true}) {
    SCOPED_TRACE(ends ? "the task ends once the wait has begun" : "the task is held past the deadline");
    std::promise<void> started;
    std::promise<void> release;
    int later = 0;
    loop.Post(
        [&] {
          started.set_value();
          if (ends) {
            while (!loop.AwaitsRunningWork()) std::this_thread::yield();
          } else {
            release.get_future().wait();
          }
        },
        &owner);
    loop.Post([&] { ++later; }, &owner);
    started.get_future().wait();
    const auto deadline = std::chrono::steady_clock::now() + (ends ? std::chrono::seconds(20) : std::chrono::milliseconds(20));
    auto removed = std::async(std::launch::async, [&] { return loop.RemoveOwner(&owner, deadline); });
    if (removed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "RemoveOwner waited past its deadline";
      std::_Exit(1);  // the held task would hang the test program
    }
    EXPECT_EQ(removed.get(), ends);
    if (!ends) release.set_value();
    std::promise<void> drained;
    loop.Post([&] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(loop.AwaitsRunningWork());
  }
  loop.Stop();
  thread.join();
}

// A stall (a task that takes long, a debugger) makes a timer late by many periods: it ticks once,
// then again on its own phase, never once per missed period in a burst.
TEST(EditorLoopTest, ATimerThatFellBehindTicksOnceNotOncePerMissedPeriod) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kWindow = std::chrono::milliseconds(35);
  EditorLoop loop;
  std::thread thread([&] { loop.Run(); });
  // Written and read on the loop's thread; the test reads them once it has ended.
  std::optional<Clock::time_point> stallEnd;
  std::vector<Clock::time_point> ticksAfterStall;
  std::promise<void> windowPassed;
  loop.AddTimer(Ms(10), [&] {
    if (!stallEnd) return;
    ticksAfterStall.push_back(Clock::now());
    if (ticksAfterStall.back() - *stallEnd > kWindow) windowPassed.set_value();
  });
  loop.Post([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // some 30 periods missed
    stallEnd = Clock::now();
  });
  windowPassed.get_future().wait();
  loop.Stop();
  thread.join();
  // One tick for the stall, then about one per period: never a burst for the periods missed.
  const auto inWindow = std::count_if(ticksAfterStall.begin(), ticksAfterStall.end(),
                                      [&](Clock::time_point tick) { return tick - *stallEnd <= kWindow; });
  EXPECT_GE(inWindow, 1);
  EXPECT_LE(inWindow, 5);
}

TEST(EditorLoopTest, FindsTheNextOfManyTimersAndRemovesThemByOwner) {
  EditorLoop loop;
  std::vector<int> order;
  const int owners[3] = {};
  for (int i = 0; i < 300; ++i) {
    loop.AddTimer(Ms(1000 - i), [&order, i] { order.push_back(i); }, &owners[i % 3]);
  }
  loop.RemoveOwner(&owners[1]);
  loop.AdvanceBy(Ms(705));
  // Periods 701 to 705 fall due, in time order; those of owner 1 (timers 295 and 298) are gone.
  EXPECT_EQ(order, (std::vector<int>{299, 297, 296}));
}

// Work raised where nothing may lock or allocate reaches the loop at its next look, as a task of
// its owner, once however often it was raised. A raise wakes nobody: the look is at the loop's next
// turn, one that a posted task wakes or the periodic one.
TEST(EditorLoopTest, RaisedNoticesArePostedOnceAtTheNextLook) {
  EditorLoop loop;
  const int owner = 0;
  std::vector<std::string> ran;
  EditorLoop::Notice first(loop, [&] { ran.push_back("first"); }, &owner);
  EditorLoop::Notice second(loop, [&] { ran.push_back("second"); });
  EditorLoop::Notice third(loop, [&] { ran.push_back("third"); });
  first.Raise();
  first.Raise();
  third.Raise();
  loop.AdvanceBy(Ms(0));
  EXPECT_TRUE(ran.empty());
  loop.Post([] {});
  loop.AdvanceBy(Ms(0));
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));

  // Raised again after it was posted: posted again. A stopped notice is taken out of the look, the
  // others it was raised with stay; a posted task goes with its owner.
  ran.clear();
  first.Raise();
  second.Raise();
  third.Raise();
  third.Stop();
  third.Raise();
  loop.AdvanceBy(EditorLoop::kNoticeCheckPeriod);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  ran.clear();
  first.Raise();
  loop.RemoveOwner(&owner);  // nothing posted yet: the look after it posts the task
  loop.AdvanceBy(EditorLoop::kNoticeCheckPeriod);
  EXPECT_EQ(ran, std::vector<std::string>{"first"});
}

// A latency change the audio thread raises while nothing else wakes the loop (no editor open) is
// taken within 100 ms of loop time wherever it falls in the loop's rhythm: the host compensates
// with the old latency until it hears.
TEST(EditorLoopTest, ANoticeRaisedWhileTheLoopSleepsIsPostedWithin100Milliseconds) {
  EditorLoop loop;
  int told = 0;
  EditorLoop::Notice notice(loop, [&] { ++told; });
  for (const Ms idle : {Ms(0), Ms(1), Ms(40), Ms(99), Ms(333)}) {
    loop.AdvanceBy(idle);
    told = 0;
    notice.Raise();
    loop.AdvanceBy(Ms(100));
    EXPECT_EQ(told, 1) << "raised at " << (loop.Now() - Ms(100)).count() << " ms";
  }
}

// Raised while the loop sleeps with nothing else to do: its periodic look finds them.
TEST(EditorLoopTest, NoticesRaisedOnAnotherThreadAllArrive) {
  EditorLoop loop;
  std::thread thread([&] { loop.Run(); });
  constexpr int kNotices = 8;
  std::atomic<int> seen[kNotices] = {};
  std::vector<std::unique_ptr<EditorLoop::Notice>> notices;
  for (int i = 0; i < kNotices; ++i) {
    notices.push_back(std::make_unique<EditorLoop::Notice>(loop, [&seen, i] { ++seen[i]; }));
  }
  std::thread raiser([&] {
    for (int round = 0; round < 2000; ++round) notices[static_cast<std::size_t>(round % kNotices)]->Raise();
  });
  raiser.join();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < kNotices; ++i) {
    while (seen[i].load() == 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    EXPECT_GE(seen[i].load(), 1) << i;
  }
  notices.clear();
  loop.Stop();
  thread.join();
}

TEST(SharedEditorThreadTest, SharesOneThreadAndTheLastShareStopsIt) {
  std::thread::id first;
  {
    SharedEditorThread a;
    SharedEditorThread b;
    EXPECT_EQ(&a.Loop(), &b.Loop());
    std::promise<std::thread::id> ranOn;
    a.Loop().Post([&] { ranOn.set_value(std::this_thread::get_id()); });
    first = ranOn.get_future().get();
    EXPECT_NE(first, std::this_thread::get_id());
  }
  // The last share may even end on the loop's own thread: the thread then finishes by itself.
  auto* share = new SharedEditorThread;
  std::promise<void> ended;
  share->Loop().Post([&] {
    delete share;
    ended.set_value();
  });
  ended.get_future().wait();
  SharedEditorThread again;  // a new thread after the old one is reaped
  std::promise<bool> ran;
  again.Loop().Post([&] { ran.set_value(true); });
  EXPECT_TRUE(ran.get_future().get());
}

}  // namespace
}  // namespace qt
