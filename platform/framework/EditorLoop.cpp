#include "platform/framework/EditorLoop.h"

#include <algorithm>

namespace qt {

void EditorLoop::Post(Task task, Owner owner) {
  {
    std::lock_guard lock(mMutex);
    mTasks.push_back({std::move(task), owner});
  }
  mChanged.notify_all();
}

EditorLoop::TimerId EditorLoop::AddTimer(Duration period, Task tick, Owner owner) {
  TimerId id = 0;
  {
    std::lock_guard lock(mMutex);
    id = AddTimerLocked(period, std::move(tick), owner);
  }
  mChanged.notify_all();
  return id;
}

EditorLoop::TimerId EditorLoop::AddTimerLocked(Duration period, Task tick, Owner owner) {
  const TimerId id = mNextTimerId;
  const Duration safePeriod = period > Duration(0) ? period : Duration(1);
  const auto added =
      mTimers.emplace(id, Timer{safePeriod, mNow + safePeriod, std::make_shared<Task>(std::move(tick)), owner}).first;
  try {
    Schedule(id, added->second);
  } catch (...) {
    mTimers.erase(added);  // all or nothing: the loop's turns expect every scheduled timer to exist
    throw;
  }
  ++mNextTimerId;
  return id;
}

void EditorLoop::RemoveTimerLocked(TimerId id) {
  const auto found = mTimers.find(id);
  if (found == mTimers.end()) return;
  Unschedule(id, found->second);
  mTimers.erase(found);
}

template <typename Done>
bool EditorLoop::WaitForRunning(std::unique_lock<std::mutex>& lock, Done done,
                                std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (mRunningThread == std::this_thread::get_id() || done()) return true;
  ++mAwaitingRunningWork;
  const bool ended = deadline ? mChanged.wait_until(lock, *deadline, done) : (mChanged.wait(lock, done), true);
  --mAwaitingRunningWork;
  return ended;
}

void EditorLoop::RemoveTimer(TimerId id) {
  std::unique_lock lock(mMutex);
  RemoveTimerLocked(id);
  WaitForRunning(lock, [&] { return mRunningTimer != id; });
}

void EditorLoop::RemoveOwnerLocked(Owner owner) {
  std::erase_if(mTasks, [owner](const PostedTask& task) { return task.owner == owner; });
  for (auto it = mTimers.begin(); it != mTimers.end();) {
    if (it->second.owner == owner) {
      Unschedule(it->first, it->second);
      it = mTimers.erase(it);
    } else {
      ++it;
    }
  }
}

void EditorLoop::RemoveOwner(Owner owner) {
  std::unique_lock lock(mMutex);
  RemoveOwnerLocked(owner);
  WaitForRunning(lock, [&] { return !(mRunningWork && mRunningOwner == owner); });
}

bool EditorLoop::RemoveOwner(Owner owner, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mMutex);
  RemoveOwnerLocked(owner);
  return WaitForRunning(lock, [&] { return !(mRunningWork && mRunningOwner == owner); }, deadline);
}

bool EditorLoop::AwaitsRunningWork() const {
  std::lock_guard lock(mMutex);
  return mAwaitingRunningWork > 0;
}

void EditorLoop::WaitForRunningWork() {
  std::unique_lock lock(mMutex);
  mChanged.wait(lock, [&] { return !mRunningWork; });
}

void EditorLoop::AdvanceBy(Duration elapsed) {
  const ThreadMark::Scope onLoop(mLoopThread);
  std::unique_lock lock(mMutex);
  RunDue(lock, mNow + elapsed, /*stepwise=*/true);
}

EditorLoop::Duration EditorLoop::Now() const {
  std::lock_guard lock(mMutex);
  return mNow;
}

template <typename Work>
void EditorLoop::RunWork(std::unique_lock<std::mutex>& lock, Work&& work, Owner owner, TimerId timer) {
  mRunningThread = std::this_thread::get_id();
  mRunningOwner = owner;
  mRunningTimer = timer;
  mRunningWork = true;
  lock.unlock();
  try {
    work();
  } catch (...) {
    // Every instance shares this thread: work that failed (memory that cannot be had) is dropped,
    // and the loop goes on rather than ending the host's process.
  }
  lock.lock();
  mRunningWork = false;
  mRunningTimer = 0;
  mRunningOwner = nullptr;
  mRunningThread = {};
  mChanged.notify_all();
}

void EditorLoop::RunDue(std::unique_lock<std::mutex>& lock, Duration now, bool stepwise) {
  if (!stepwise && now > mNow) mNow = now;
  // Every turn looks for raised notices first. A raise wakes nobody: stepwise, the loop slept since
  // its last turn unless a posted task woke it, and its next turn is at the next tick's time.
  for (bool look = !stepwise || !mTasks.empty();; look = true) {
    if (look && mRaised.load(std::memory_order_relaxed) != nullptr) PostRaisedNotices();
    if (!mTasks.empty()) {
      Task task = std::move(mTasks.front().task);
      const Owner owner = mTasks.front().owner;
      mTasks.pop_front();
      // Whatever the task holds goes before anyone waiting is told it ended.
      RunWork(lock, [&task] { Task(std::move(task))(); }, owner, 0);
      continue;
    }
    if (mSchedule.empty() || mSchedule.begin()->first > now) break;
    const auto [due, id] = *mSchedule.begin();
    if (stepwise && due > mNow) {
      mNow = due;  // a turn of its own
      continue;
    }
    // The timer's own entry moves to its next due time: rescheduling needs no memory, so a turn
    // cannot fail at it and lose the timer.
    auto entry = mSchedule.extract(mSchedule.begin());
    Timer& timer = mTimers.at(id);
    // The next due time after the loop's time: a tick that came late skips the periods it missed.
    const Duration late = std::max(mNow - due, Duration(0));
    timer.due = due + timer.period * (late / timer.period + 1);
    entry.value().first = timer.due;
    mSchedule.insert(std::move(entry));
    std::shared_ptr<Task> tick = timer.tick;
    RunWork(lock, [&tick] { (*std::shared_ptr<Task>(std::move(tick)))(); }, timer.owner, id);
  }
  if (now > mNow) mNow = now;
}

void EditorLoop::Run() {
  const ThreadMark::Scope onLoop(mLoopThread);
  std::unique_lock lock(mMutex);
  const auto start = std::chrono::steady_clock::now() - mNow;
  const auto clockNow = [&] {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
  };
  while (!mStopping) {
    RunDue(lock, clockNow(), /*stepwise=*/false);
    // Every change notifies; waking early only makes the next turn find nothing due.
    if (mStopping || !mTasks.empty()) continue;
    if (mSchedule.empty()) {
      mChanged.wait(lock);
    } else {
      mChanged.wait_until(lock, start + mSchedule.begin()->first);
    }
  }
  // A Stop that came before this Run ended it at once; a later Run starts afresh.
  mStopping = false;
}

void EditorLoop::Stop() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mChanged.notify_all();
}

// --- notices ---

void EditorLoop::AddNotice() {
  // Counted once the look is there: a registration that failed leaves no count without a look.
  if (mNotices == 0) {
    mNoticeCheck = AddTimerLocked(
        kNoticeCheckPeriod,
        [this] {
          std::lock_guard lock(mMutex);
          PostRaisedNotices();
        },
        this);
  }
  ++mNotices;
}

void EditorLoop::RemoveNotice(Notice& notice) {
  // Still in the raised list: the list is taken whole and the others go back.
  if (notice.mRaisedFlag.exchange(true, std::memory_order_acq_rel)) {
    for (Notice* raised = mRaised.exchange(nullptr, std::memory_order_acquire); raised != nullptr;) {
      Notice* next = raised->mNext;
      if (raised != &notice) PushRaised(*raised, *raised);
      raised = next;
    }
  }
  if (--mNotices == 0) RemoveTimerLocked(std::exchange(mNoticeCheck, 0));
}

void EditorLoop::PostRaisedNotices() {
  Notice* notice = mRaised.exchange(nullptr, std::memory_order_acquire);
  try {
    while (notice != nullptr) {
      Notice* next = notice->mNext;  // read before the notice may be raised again
      mTasks.push_back({notice->mTask, notice->mOwner});
      // Acquiring what the raiser wrote before it raised again while it waited here.
      notice->mRaisedFlag.exchange(false, std::memory_order_acq_rel);
      notice = next;
    }
  } catch (...) {
    // No memory for a task: that notice and the ones after it stay raised for a later look, which
    // comes within the period however the loop is woken.
    Notice* last = notice;
    while (last->mNext != nullptr) last = last->mNext;
    PushRaised(*notice, *last);
  }
}

void EditorLoop::PushRaised(Notice& first, Notice& last) {
  Notice* head = mRaised.load(std::memory_order_relaxed);
  do {
    last.mNext = head;
  } while (!mRaised.compare_exchange_weak(head, &first, std::memory_order_release, std::memory_order_relaxed));
}

EditorLoop::Notice::Notice(EditorLoop& loop, Task task, Owner owner)
    : mLoop(loop), mTask(std::move(task)), mOwner(owner) {
  {
    std::lock_guard lock(mLoop.mMutex);
    mLoop.AddNotice();
  }
  mLoop.mChanged.notify_all();
}

void EditorLoop::Notice::Raise() {
  if (mRaisedFlag.exchange(true, std::memory_order_acq_rel)) return;  // already waiting
  mLoop.PushRaised(*this, *this);
}

void EditorLoop::Notice::Stop() {
  std::lock_guard lock(mLoop.mMutex);
  if (std::exchange(mStopped, true)) return;
  mLoop.RemoveNotice(*this);
}

}  // namespace qt
