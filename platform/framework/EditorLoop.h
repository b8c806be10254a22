#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qt {

// The editor thread's work: posted tasks and periodic timers, run one at a time by one thread.
// In production a thread calls Run and the loop follows the steady clock; tests call AdvanceBy,
// which moves the loop's own clock on and runs what falls due on the calling thread, so the editor
// side is deterministic.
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

  // Whether the calling thread is running this loop (Run, or a task or tick of AdvanceBy).
  bool IsLoopThread() const;

  // Moves the loop's clock on by elapsed and runs, in time order, every posted task and every tick
  // that falls due until then.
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

  // Runs everything due at or before now; returns with the lock held.
  void RunDue(std::unique_lock<std::mutex>& lock, Duration now);

  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<PostedTask> mTasks;
  std::map<TimerId, Timer> mTimers;
  TimerId mNextTimerId = 1;
  TimerId mRunningTimer = 0;
  Owner mRunningOwner = nullptr;  // of the task or tick that runs
  bool mRunningWork = false;
  std::thread::id mRunningThread;
  std::thread::id mRunThread;  // the thread inside Run, if any
  Duration mNow{0};
  bool mStopping = false;
};

}  // namespace qt
