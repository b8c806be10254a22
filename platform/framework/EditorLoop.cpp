#include "platform/framework/EditorLoop.h"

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
    id = mNextTimerId++;
    const Duration safePeriod = period > Duration(0) ? period : Duration(1);
    mTimers.emplace(id, Timer{safePeriod, mNow + safePeriod, std::make_shared<Task>(std::move(tick)), owner});
  }
  mChanged.notify_all();
  return id;
}

void EditorLoop::RemoveOwner(Owner owner) {
  std::unique_lock lock(mMutex);
  std::erase_if(mTasks, [owner](const PostedTask& task) { return task.owner == owner; });
  std::erase_if(mTimers, [owner](const auto& entry) { return entry.second.owner == owner; });
  if (mRunningThread != std::this_thread::get_id()) {
    mChanged.wait(lock, [&] { return !(mRunningWork && mRunningOwner == owner); });
  }
}

bool EditorLoop::IsLoopThread() const {
  std::lock_guard lock(mMutex);
  const std::thread::id self = std::this_thread::get_id();
  return mRunThread == self || mRunningThread == self;
}

void EditorLoop::RemoveTimer(TimerId id) {
  std::unique_lock lock(mMutex);
  mTimers.erase(id);
  if (mRunningThread != std::this_thread::get_id()) {
    mChanged.wait(lock, [&] { return mRunningTimer != id; });
  }
}

void EditorLoop::AdvanceBy(Duration elapsed) {
  std::unique_lock lock(mMutex);
  RunDue(lock, mNow + elapsed);
}

EditorLoop::Duration EditorLoop::Now() const {
  std::lock_guard lock(mMutex);
  return mNow;
}

void EditorLoop::RunDue(std::unique_lock<std::mutex>& lock, Duration now) {
  for (;;) {
    if (!mTasks.empty()) {
      PostedTask posted = std::move(mTasks.front());
      mTasks.pop_front();
      mRunningThread = std::this_thread::get_id();
      mRunningOwner = posted.owner;
      mRunningWork = true;
      lock.unlock();
      posted.task();
      posted.task = nullptr;  // whatever it holds goes before anyone waiting is told it ended
      lock.lock();
      mRunningWork = false;
      mRunningOwner = nullptr;
      mRunningThread = {};
      mChanged.notify_all();
      continue;
    }
    auto next = mTimers.end();
    for (auto it = mTimers.begin(); it != mTimers.end(); ++it) {
      if (it->second.due <= now && (next == mTimers.end() || it->second.due < next->second.due)) next = it;
    }
    if (next == mTimers.end()) break;
    Timer& timer = next->second;
    if (timer.due > mNow) mNow = timer.due;
    timer.due += timer.period;
    std::shared_ptr<Task> tick = timer.tick;
    mRunningTimer = next->first;
    mRunningOwner = timer.owner;
    mRunningWork = true;
    mRunningThread = std::this_thread::get_id();
    lock.unlock();
    (*tick)();
    tick.reset();
    lock.lock();
    mRunningTimer = 0;
    mRunningWork = false;
    mRunningOwner = nullptr;
    mRunningThread = {};
    mChanged.notify_all();
  }
  if (now > mNow) mNow = now;
}

void EditorLoop::Run() {
  std::unique_lock lock(mMutex);
  mRunThread = std::this_thread::get_id();
  const auto start = std::chrono::steady_clock::now() - mNow;
  const auto clockNow = [&] {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
  };
  while (!mStopping) {
    RunDue(lock, clockNow());
    Duration nextDue = Duration::max();
    for (const auto& [id, timer] : mTimers) nextDue = std::min(nextDue, timer.due);
    // Every change notifies; waking early only makes the next turn find nothing due.
    if (mStopping || !mTasks.empty()) continue;
    if (nextDue == Duration::max()) {
      mChanged.wait(lock);
    } else {
      mChanged.wait_until(lock, start + nextDue);
    }
  }
  // A Stop that came before this Run ended it at once; a later Run starts afresh.
  mStopping = false;
  mRunThread = {};
}

void EditorLoop::Stop() {
  {
    std::lock_guard lock(mMutex);
    mStopping = true;
  }
  mChanged.notify_all();
}

}  // namespace qt
