#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/framework/ThreadMark.h"

namespace qt {

// The editor thread's work: posted tasks, periodic timers and notices raised where nothing may wait,
// run one at a time by one thread. In production a thread calls Run and the loop follows the steady
// clock; tests call AdvanceBy, which moves the loop's own clock on and runs what falls due on the
// calling thread, turn by turn as Run would, so the editor side is deterministic.
//
// The next timer is found in logarithmic time, and a loop with no timer and no notice sleeps until
// something is posted. A timer that fell behind the clock (a stalled process, a debugger) ticks
// once and keeps its phase; it does not tick once per missed period.
//
// Every instance shares the loop: a task or tick that throws is dropped, and the loop's own
// bookkeeping, when memory cannot be had, loses nothing. A call that adds a task, timer or notice
// fails as a whole; a notice whose task could not be posted stays raised for a later look.
//
// Instances must be created and destroyed on the thread that runs their loop (or while it does not
// run): a timer tick calls into the instance, which must not be half built or half destroyed.
class EditorLoop {
 public:
  using Task = std::function<void()>;
  using Duration = std::chrono::milliseconds;
  using TimerId = int;
  // Who a task or timer belongs to (an instance), so that all of it can be removed at once.
  using Owner = const void*;

  // The loop looks for raised notices at every turn, and at least this often: one look for all of
  // them, so that its wake-ups do not grow with the notices it keeps. With no editor open nothing
  // else wakes it, and a host compensates with the old latency until it hears of the new one: a
  // look every 100 ms tells it within 100 ms, 50 ms on average, for 10 wake-ups a second of the
  // whole library, each an atomic load when nothing was raised.
  static constexpr Duration kNoticeCheckPeriod{100};

  class Notice;

  EditorLoop() = default;
  EditorLoop(const EditorLoop&) = delete;
  EditorLoop& operator=(const EditorLoop&) = delete;

  // Any thread. The task runs at the loop's next turn, before ticks due at the same time.
  void Post(Task task, Owner owner = nullptr);

  // Any thread. The first tick falls due one period after the loop's current time.
  TimerId AddTimer(Duration period, Task tick, Owner owner = nullptr);

  // Any thread. When it returns the timer's tick neither runs nor will run again; called on
  // another thread while the tick runs, it waits for the tick to end.
  void RemoveTimer(TimerId id);

  // Any thread. Removes every task and timer of owner; when it returns none of them runs or will
  // run again (called on another thread while one runs, it waits for it to end).
  void RemoveOwner(Owner owner);
  // The same, waiting for one that runs until deadline at most: whether none runs when it returns.
  // A task still running then will not run again once it has ended.
  bool RemoveOwner(Owner owner, std::chrono::steady_clock::time_point deadline);

  // Any thread but the loop's. Returns once no task or tick runs at that moment.
  void WaitForRunningWork();

  // Whether a thread waits at this moment, in RemoveOwner or RemoveTimer, for a task or tick that
  // runs to end: lets a test hold that work until the wait has begun.
  bool AwaitsRunningWork() const;

  // Whether the calling thread is running this loop (Run, or a task or tick of AdvanceBy).
  // Lock-free: the audio thread may ask.
  bool IsLoopThread() const { return mLoopThread.IsThisThread(); }

  // Moves the loop's clock on by elapsed and runs, in time order, every posted task and every tick
  // that falls due until then. As in Run, the loop sleeps between turns: a notice raised since the
  // last turn waits for the next one (a posted task's, a tick's or the periodic look's).
  void AdvanceBy(Duration elapsed);

  // The time the loop has reached, counted from its creation.
  Duration Now() const;

  // Runs the loop on the calling thread, following the steady clock, until Stop; a Stop made
  // before Run begins ends that Run at once.
  void Run();
  void Stop();

 private:
  struct Timer {
    Duration period;
    Duration due;
    std::shared_ptr<Task> tick;
    Owner owner;
  };
  struct PostedTask {
    Task task;
    Owner owner;
  };

  // Runs everything due at or before now; returns with the lock held. Stepwise (AdvanceBy), the
  // clock moves to each tick's time; otherwise it is now, and a late tick skips what it missed.
  void RunDue(std::unique_lock<std::mutex>& lock, Duration now, bool stepwise);
  template <typename Work>
  void RunWork(std::unique_lock<std::mutex>& lock, Work&& work, Owner owner, TimerId timer);
  void Schedule(TimerId id, const Timer& timer) { mSchedule.emplace(timer.due, id); }
  void Unschedule(TimerId id, const Timer& timer) { mSchedule.erase({timer.due, id}); }
  TimerId AddTimerLocked(Duration period, Task tick, Owner owner);
  void RemoveTimerLocked(TimerId id);
  void RemoveOwnerLocked(Owner owner);
  // With the lock held, on a thread other than the running work's: waits until done holds or
  // deadline passes (none: no bound); whether done holds.
  template <typename Done>
  bool WaitForRunning(std::unique_lock<std::mutex>& lock, Done done,
                      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

  // Notices (under the lock): registration, the periodic look, and taking one out for good.
  void AddNotice();
  void RemoveNotice(Notice& notice);
  void PostRaisedNotices();
  // Any thread, lock-free: puts the notices first to last (linked by mNext) on the raised list.
  void PushRaised(Notice& first, Notice& last);

  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<PostedTask> mTasks;
  std::unordered_map<TimerId, Timer> mTimers;
  std::set<std::pair<Duration, TimerId>> mSchedule;  // (due, id): the next tick first
  TimerId mNextTimerId = 1;
  TimerId mRunningTimer = 0;
  Owner mRunningOwner = nullptr;  // of the task or tick that runs
  bool mRunningWork = false;
  int mAwaitingRunningWork = 0;  // threads waiting for it to end
  std::thread::id mRunningThread;
  ThreadMark mLoopThread;
  Duration mNow{0};
  bool mStopping = false;

  // The raised notices, pushed lock-free by any thread and taken all at once by the loop.
  std::atomic<Notice*> mRaised{nullptr};
  int mNotices = 0;
  TimerId mNoticeCheck = 0;
};

// Work that a thread which may not lock, allocate or make a system call (the audio thread) asks of
// the loop: Raise marks it, and the loop's next look for notices posts its task, as a task of its
// owner. A notice raised again before its task was posted is posted once.
class EditorLoop::Notice {
 public:
  Notice(EditorLoop& loop, Task task, Owner owner = nullptr);
  ~Notice() { Stop(); }
  Notice(const Notice&) = delete;
  Notice& operator=(const Notice&) = delete;

  // Any thread: lock-free, allocates nothing, makes no system call.
  void Raise();
  // Any thread, once no Raise can come any more: the notice is taken out of the loop; a task it
  // posted already is the owner's to remove. Idempotent.
  void Stop();

 private:
  friend class EditorLoop;

  EditorLoop& mLoop;
  Task mTask;
  Owner mOwner;
  std::atomic<bool> mRaisedFlag{false};  // set while it waits in the raised list (for good once stopped)
  Notice* mNext = nullptr;               // in the raised list
  bool mStopped = false;                 // under the loop's lock
};

}  // namespace qt
