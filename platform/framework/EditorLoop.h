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

  EditorLoop() = default;
  EditorLoop(const EditorLoop&) = delete;
  EditorLoop& operator=(const EditorLoop&) = delete;

  // Any thread. The task runs at the loop's next turn, before ticks due at the same time.
  void Post(Task task);

  // Any thread. The first tick falls due one period after the loop's current time.
  TimerId AddTimer(Duration period, Task tick);

  // Any thread. When it returns the timer's tick neither runs nor will run again; called on
  // another thread while the tick runs, it waits for the tick to end.
  void RemoveTimer(TimerId id);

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
  };

  // Runs everything due at or before now; returns with the lock held.
  void RunDue(std::unique_lock<std::mutex>& lock, Duration now);

  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<Task> mTasks;
  std::map<TimerId, Timer> mTimers;
  TimerId mNextTimerId = 1;
  TimerId mRunningTimer = 0;
  std::thread::id mRunningThread;
  Duration mNow{0};
  bool mStopping = false;
};

}  // namespace qt
