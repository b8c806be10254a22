#include "platform/framework/HostCallRouter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace qt {

HostCallRouter::HostCallRouter(int paramCount, const EditorLoop& loop, MakeCall make)
    : mLoop(loop),
      mMake(std::move(make)),
      mWakeUp(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      mGestures(paramCount) {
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

void HostCallRouter::Submit(const Entry& entry) {
  const bool onEditorThread = mLoop.IsLoopThread();
  bool forUiThread = false;
  {
    std::unique_lock lock(mMutex);
    if (!mInstanceLive) return;
    if (entry.uiThreadOnly || (onEditorThread && (mWaitForUiThread || mEditorClosing))) {
      if (entry.uiThreadOnly && !mWaitForUiThread) return;
      mWaiting.push_back(entry);
      forUiThread = mWaitForUiThread;
    } else if (!onEditorThread || EditorThreadMayMake(entry)) {
      mWaiting.push_back(entry);
      Drain(lock);
    }
  }
  if (forUiThread) WakeUpUiThread();
}

bool HostCallRouter::EditorThreadMayMake(const Entry& entry) const {
  return mEditorOpen || (entry.step == Entry::Step::kCall && entry.call.kind == Call::Kind::kLatencyChanged);
}

void HostCallRouter::Drain(std::unique_lock<std::mutex>& lock) {
  if (mDraining) return;
  mDraining = true;
  mEditorThreadDraining = mLoop.IsLoopThread();
  // However a call ends (a host that throws), the next thread may make calls again.
  struct Done {
    HostCallRouter& router;
    std::unique_lock<std::mutex>& lock;
    ~Done() {
      if (!lock.owns_lock()) lock.lock();
      router.mDraining = false;
      router.mEditorThreadDraining = false;
      router.mChanged.notify_all();
    }
  } done{*this, lock};
  while (mInstanceLive && !mWaiting.empty()) {
    const Entry entry = mWaiting.front();
    mWaiting.pop_front();
    mMaking.clear();
    StepsOf(entry, mMaking);
    if (mMaking.empty()) continue;
    lock.unlock();
    for (const Call& call : mMaking) mMake(call);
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
}

void HostCallRouter::BeginEditorClose() {
  std::lock_guard lock(mMutex);
  mEditorClosing = true;
}

void HostCallRouter::EndEditorClose() {
  std::unique_lock lock(mMutex);
  mEditorOpen = false;
  mEditorClosing = false;
  mWaitForUiThread = false;
  std::erase_if(mWaiting, [](const Entry& entry) { return entry.uiThreadOnly; });
  mWaiting.push_back({.step = Entry::Step::kPageGone});
  // Then what is left is made here, before the editor thread could take it up.
  WaitForTheEditorThreadsCall(lock);
  Drain(lock);
}

void HostCallRouter::RunQueued() {
  std::uint64_t count = 0;
  if (mWakeUp.Get() >= 0 && read(mWakeUp.Get(), &count, sizeof count) < 0) count = 0;  // none waited
  std::unique_lock lock(mMutex);
  Drain(lock);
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
  WaitForTheEditorThreadsCall(lock);
}

void HostCallRouter::WaitForTheEditorThreadsCall(std::unique_lock<std::mutex>& lock) {
  if (!mLoop.IsLoopThread()) mChanged.wait(lock, [this] { return !(mDraining && mEditorThreadDraining); });
}

void HostCallRouter::TellPendingLatency() {
  if (mLatencyPending.Exchange(false)) Route({.kind = Call::Kind::kLatencyChanged});
}

}  // namespace qt
