// The editor loop and the shared editor thread when memory cannot be had: every instance of the
// library shares them, so what their own bookkeeping fails to get must end neither the host's
// process nor any instance's notices or timers.
#include "platform/framework/EditorLoop.h"
#include "platform/framework/SharedEditorThread.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <new>
#include <optional>
#include <thread>

namespace qt {
namespace {

using Ms = EditorLoop::Duration;

struct Attempt {
  bool failed;  // the armed allocation failure fell inside the call
  bool threw;
};

// Runs call with the calling thread's allocation after the first n failing.
template <typename Call>
Attempt FailingAllocationAfter(long n, Call&& call) {
  test::FailAllocationAfter(n);
  bool threw = false;
  try {
    call();
  } catch (...) {
    threw = true;
  }
  const bool failed = !test::AllocationFailurePending();
  test::FailAllocationAfter(-1);
  return {failed, threw};
}

// As an instance's notice task does, it holds another task: posting it copies it into new memory.
EditorLoop::Task Counting(int& count) {
  return [&count, then = EditorLoop::Task([] {})] {
    ++count;
    then();
  };
}

// Each allocation of the loop's turns failing in turn: the loop goes on, a notice whose task could
// not be posted stays raised and is told at a later look, once, and every tick comes.
TEST(EditorLoopMemoryTest, ALookOrTickThatCannotHaveMemoryLosesNothing) {
  for (long n = 0;; ++n) {
    EditorLoop loop;
    int first = 0;
    int second = 0;
    int ticks = 0;
    EditorLoop::Notice firstNotice(loop, Counting(first));
    EditorLoop::Notice secondNotice(loop, Counting(second));
    loop.AddTimer(Ms(10), [&ticks] { ++ticks; });
    firstNotice.Raise();
    secondNotice.Raise();
    const Attempt attempt = FailingAllocationAfter(n, [&] { loop.AdvanceBy(EditorLoop::kNoticeCheckPeriod); });
    EXPECT_FALSE(attempt.threw) << "allocation " << n;
    loop.AdvanceBy(EditorLoop::kNoticeCheckPeriod);
    EXPECT_EQ(first, 1) << "allocation " << n;
    EXPECT_EQ(second, 1) << "allocation " << n;
    EXPECT_EQ(ticks, 2 * EditorLoop::kNoticeCheckPeriod / Ms(10)) << "allocation " << n;
    if (!attempt.failed) break;
  }
}

// Each allocation of a registration failing in turn: the call fails, and the loop is as before
// it: later timers tick and later notices are looked for.
TEST(EditorLoopMemoryTest, ARegistrationThatCannotHaveMemoryLeavesTheLoopWhole) {
  for (long n = 0;; ++n) {
    EditorLoop loop;
    int ticks = 0;
    std::optional<EditorLoop::Notice> firstNotice;
    const Attempt timer = FailingAllocationAfter(n, [&] { loop.AddTimer(Ms(10), [&ticks] { ++ticks; }); });
    const Attempt notice = FailingAllocationAfter(n, [&] { firstNotice.emplace(loop, [] {}); });
    int told = 0;
    EditorLoop::Notice later(loop, [&told] { ++told; });
    later.Raise();
    EXPECT_NO_THROW(loop.AdvanceBy(EditorLoop::kNoticeCheckPeriod)) << "allocation " << n;
    EXPECT_EQ(ticks, timer.threw ? 0 : EditorLoop::kNoticeCheckPeriod / Ms(10)) << "allocation " << n;
    EXPECT_EQ(told, 1) << "allocation " << n;
    if (!timer.failed && !notice.failed) break;
  }
}

// On the running loop's own thread: a look that cannot have memory ends neither the thread nor the
// process, and the notice is told at the next look.
TEST(EditorLoopMemoryTest, TheRunningLoopOutlivesALookThatCannotHaveMemory) {
  EditorLoop loop;
  std::thread thread([&] { loop.Run(); });
  std::promise<void> told;
  EditorLoop::Notice notice(loop, [&told, then = EditorLoop::Task([] {})] {
    told.set_value();
    then();
  });
  loop.Post([&] {
    test::FailAllocationAfter(0);  // on the loop's thread: the look after this task
    notice.Raise();
  });
  EXPECT_EQ(told.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  notice.Stop();
  loop.Stop();
  thread.join();
}

// No thread could be made for the first share: the next share starts it, and its work runs.
TEST(SharedEditorThreadMemoryTest, AThreadThatCouldNotStartIsStartedByTheNextShare) {
  bool threw = false;
  test::WithAllocationsFailing([&] {
    try {
      const SharedEditorThread share;
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  });
  ASSERT_TRUE(threw);
  const SharedEditorThread share;
  std::promise<void> ran;
  share.Loop().Post([&ran] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

}  // namespace
}  // namespace qt
