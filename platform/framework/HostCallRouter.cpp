/*
 * Routes a format wrapper's calls into the host through one queue under mMutex; whichever thread's
 * drain holds the turn makes them in order, one at a time, with the lock released around each
 * call. Submit either files a report for the host's UI thread, which the eventfd wakes to run
 * RunQueued, or drains it at once. HostGestures expands entries into calls only as they are made.
 * Closes bump mDrainTurn, so a drain stuck inside the host stops once its call returns.
 */
#include "platform/framework/HostCallRouter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace qt {

HostCallRouter::HostCallRouter(int paramCount, const EditorLoop& loop, MakeCall make)
    : mLoop(loop),
      mMake(std::move(make)),
      mWakeUp(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      mGestures(paramCount) {
  // This is HostGestures' bound for one step (2 × parameters + 3), so StepsOf's appends fit
  // without growing the vector.
  mMaking.reserve(static_cast<std::size_t>(mGestures.MaxCallsPerStep()));
}

void HostCallRouter::ReportValue(int paramIdx, double normalized) {
  Submit({.step = Entry::Step::kValue,
          .call = {.kind = Call::Kind::kPerformEdit, .paramIdx = paramIdx, .normalized = normalized}});
}

void HostCallRouter::BeginEdit(int paramIdx) {
  Submit({.step = Entry::Step::kPageBegin, .call = {.kind = Call::Kind::kBeginEdit, .paramIdx = paramIdx}});
}

void HostCallRouter::EndEdit(int paramIdx) {
  Submit({.step = Entry::Step::kPageEnd, .call = {.kind = Call::Kind::kEndEdit, .paramIdx = paramIdx}});
}

void HostCallRouter::EndPageEdits() { Submit({.step = Entry::Step::kPageGone}); }

void HostCallRouter::Route(const Call& call) { Submit({.step = Entry::Step::kCall, .call = call}); }

void HostCallRouter::RouteToUiThreadOnly(const Call& call) {
  Submit({.step = Entry::Step::kCall, .call = call, .uiThreadOnly = true});
}

void HostCallRouter::Submit(Entry entry) {
  const bool onEditorThread = mLoop.IsLoopThread();
  bool wakeUp = false;
  {
    std::unique_lock lock(mMutex);
    if (!mInstanceLive) return;
    // Editor-thread reports wait for the UI thread while the host calls back there or closes the
    // editor; host-thread reports wait only when marked UI-thread only.
    entry.forUiThread = entry.uiThreadOnly || (onEditorThread && (mWaitForUiThread || mEditorClosing));
    if (entry.forUiThread) {
      if (entry.uiThreadOnly && !mWaitForUiThread) return;
      // Held entries belong to a page message still open; EndPageMessage wakes the UI thread once
      // that message is whole.
      entry.held = onEditorThread && mPageMessageOpen;
      mWaiting.push_back(entry);
      wakeUp = mWaitForUiThread && !entry.held;
    } else if (!onEditorThread || EditorThreadMayMake(entry)) {
      // Every host-thread report gets here, and so do editor-thread reports that
      // EditorThreadMayMake allows; once EndEditorClose has run, the editor thread's reports are
      // dropped, except a latency change.
      mWaiting.push_back(entry);
      // If another drain is under way, Drain returns at once and that drain makes this entry next.
      wakeUp = Drain(lock, std::this_thread::get_id() == mUiThread) && mWaitForUiThread;
    }
  }
  if (wakeUp) WakeUpUiThread();
}

void HostCallRouter::BeginPageMessage() {
  std::lock_guard lock(mMutex);
  mPageMessageOpen = true;
}

void HostCallRouter::EndPageMessage() {
  bool wakeUp = false;
  {
    std::lock_guard lock(mMutex);
    mPageMessageOpen = false;
    // Checked before ReleaseHeld clears the flags.
    wakeUp = mWaitForUiThread && std::any_of(mWaiting.begin(), mWaiting.end(), [](const Entry& e) { return e.held; });
    ReleaseHeld();
  }
  if (wakeUp) WakeUpUiThread();
}

void HostCallRouter::ReleaseHeld() {
  for (Entry& entry : mWaiting) entry.held = false;
}

bool HostCallRouter::EditorThreadMayMake(const Entry& entry) const {
  return mEditorOpen || (entry.step == Entry::Step::kCall && entry.call.kind == Call::Kind::kLatencyChanged);
}

bool HostCallRouter::Drain(std::unique_lock<std::mutex>& lock, bool onUiThread) {
  if (mDraining) return false;
  mDraining = true;
  mEditorThreadDraining = mLoop.IsLoopThread();
  mDrainingThread = std::this_thread::get_id();
  // LeaveTheCallUnderWayBehind bumps mDrainTurn to disown this drain: MakeCalls then stops, and
  // Done leaves the flags of the successor's drain alone.
  const std::uint64_t turn = ++mDrainTurn;
  // However the calls end (a host that throws), the next thread may make calls again; a drain left
  // behind by a close hands nothing on, its successor has the turn.
  struct Done {
    HostCallRouter& router;
    std::unique_lock<std::mutex>& lock;
    std::uint64_t turn;
    ~Done() {
      if (!lock.owns_lock()) lock.lock();
      if (router.mDrainTurn != turn) return;
      router.mDraining = false;
      router.mEditorThreadDraining = false;
      router.mDrainingThread = {};
      router.mChanged.notify_all();
    }
  } done{*this, lock, turn};
  MakeCalls(lock, turn, onUiThread);
  // Off the UI thread, MakeCalls skips entries for it, so any left over tell Submit to wake that
  // thread.
  return !onUiThread && std::any_of(mWaiting.begin(), mWaiting.end(), [](const Entry& e) { return e.forUiThread; });
}

void HostCallRouter::MakeCalls(std::unique_lock<std::mutex>& lock, std::uint64_t turn, bool onUiThread) {
  while (mDrainTurn == turn && mInstanceLive) {
    // Once the step's calls are spent, the first unheld entry this thread may make becomes the
    // next step; a step with no calls (a page begin) loops straight on.
    if (mNextCall == mMaking.size()) {
      const auto next = std::find_if(mWaiting.begin(), mWaiting.end(),
                                     [onUiThread](const Entry& entry) {
                                       return !entry.held && (onUiThread || !entry.forUiThread);
                                     });
      if (next == mWaiting.end()) return;
      const Entry entry = *next;
      mWaiting.erase(next);
      mMaking.clear();
      mNextCall = 0;
      // Gesture state moves as entries are expanded here, so begins and ends follow the order the
      // host hears.
      StepsOf(entry, mMaking);
      continue;
    }
    const Call call = mMaking[mNextCall++];
    // The host may call back into the router from inside mMake; the re-entrant Submit finds
    // mDraining set and leaves its entry for this loop.
    lock.unlock();
    try {
      mMake(call);
    } catch (...) {
      lock.lock();
      if (mDrainTurn == turn) mNextCall = mMaking.size();  // the rest of a step the host refused
      throw;
    }
    lock.lock();
  }
}

void HostCallRouter::StepsOf(const Entry& entry, std::vector<Call>& calls) {
  switch (entry.step) {
    case Entry::Step::kCall: calls.push_back(entry.call); break;
    case Entry::Step::kValue: mGestures.Value(entry.call.paramIdx, entry.call.normalized, calls); break;
    case Entry::Step::kPageBegin: mGestures.PageBegin(entry.call.paramIdx); break;
    case Entry::Step::kPageEnd: mGestures.PageEnd(entry.call.paramIdx, calls); break;
    case Entry::Step::kPageGone: mGestures.EndAll(calls); break;
  }
}

void HostCallRouter::OpenEditor(bool hostCallsBackOnUiThread) {
  std::lock_guard lock(mMutex);
  mEditorOpen = true;
  mEditorClosing = false;
  mWaitForUiThread = hostCallsBackOnUiThread;
  mUiThread = std::this_thread::get_id();
}

void HostCallRouter::BeginEditorClose() {
  std::lock_guard lock(mMutex);
  mEditorClosing = true;
}

void HostCallRouter::EndEditorClose(CloseDeadline deadline) {
  std::unique_lock lock(mMutex);
  mEditorOpen = false;
  mEditorClosing = false;
  mWaitForUiThread = false;
  std::erase_if(mWaiting, [](const Entry& entry) { return entry.uiThreadOnly; });
  // A page message still under way past the close's bound reaches the host no further: what it
  // reported so far is made here.
  mPageMessageOpen = false;
  ReleaseHeld();
  // Queued last and no longer held, the page-gone step ends every gesture still open after what
  // waits has been made.
  mWaiting.push_back({.step = Entry::Step::kPageGone, .forUiThread = true});
  // What waits is made here, after a call under way on any thread (which would make it next, past
  // what is for this thread), or in its place once the deadline has passed.
  if (!WaitForTheCallUnderWay(lock, deadline, /*anyThread=*/true)) LeaveTheCallUnderWayBehind();
  // After a timeout, or when the drain under way is this thread's own (the host closing from
  // inside a call), that drain is disowned; mMaking is kept, so this drain makes the rest of its
  // step.
  Drain(lock, /*onUiThread=*/true);
}

void HostCallRouter::RunQueued() {
  std::uint64_t count = 0;
  // The read zeroes the eventfd counter so the descriptor goes quiet; with nothing counted, the
  // non-blocking read fails and changes nothing.
  if (mWakeUp.Get() >= 0 && read(mWakeUp.Get(), &count, sizeof count) < 0) count = 0;  // none waited
  std::unique_lock lock(mMutex);
  mUiThread = std::this_thread::get_id();
  Drain(lock, /*onUiThread=*/true);
}

void HostCallRouter::WakeUpUiThread() {
  // A counter that cannot take more is readable all the same: a failed write loses no wake-up.
  const std::uint64_t one = 1;
  if (mWakeUp.Get() >= 0 && write(mWakeUp.Get(), &one, sizeof one) < 0) return;
}

void HostCallRouter::OpenInstance() {
  std::lock_guard lock(mMutex);
  mInstanceLive = true;
}

void HostCallRouter::CloseInstance() {
  std::unique_lock lock(mMutex);
  mInstanceLive = false;
  mWaiting.clear();
  // Only an editor-thread drain is waited for; a host-thread drain sees mInstanceLive false when
  // its call returns, and stops.
  if (WaitForTheCallUnderWay(lock, CloseDeadlineFromNow(), /*anyThread=*/false)) return;
  LeaveTheCallUnderWayBehind();
  // The abandoned step's remaining calls are dropped, so no drain after OpenInstance resumes them.
  mMaking.clear();
  mNextCall = 0;
}

bool HostCallRouter::WaitForTheCallUnderWay(std::unique_lock<std::mutex>& lock, CloseDeadline deadline,
                                            bool anyThread) {
  const auto none = [this, anyThread] { return !mDraining || !(anyThread || mEditorThreadDraining); };
  if (none()) return true;
  if (mDrainingThread == std::this_thread::get_id()) return false;  // this very thread's: not to be waited for
  ++mClosersWaiting;
  const bool ended = mChanged.wait_until(lock, deadline, none);
  --mClosersWaiting;
  return ended;
}

void HostCallRouter::LeaveTheCallUnderWayBehind() {
  ++mDrainTurn;
  mDraining = false;
  mEditorThreadDraining = false;
  mDrainingThread = {};
}

bool HostCallRouter::CloseAwaitsCallUnderWay() const {
  std::lock_guard lock(mMutex);
  return mClosersWaiting > 0;
}

void HostCallRouter::TellPendingLatency() {
  // Exchange reads and clears the flag at once, so several marks between two calls give one
  // latency-changed call.
  if (mLatencyPending.Exchange(false)) Route({.kind = Call::Kind::kLatencyChanged});
}

}  // namespace qt
