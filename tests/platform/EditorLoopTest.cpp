#include "platform/framework/EditorLoop.h"
#include "platform/framework/SharedEditorThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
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
