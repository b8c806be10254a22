#include "platform/framework/EditorLoop.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qt
