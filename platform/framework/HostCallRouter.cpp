#include "platform/framework/HostCallRouter.h"

#include <utility>

namespace qt {

HostCallRouter::HostCallRouter(int paramCount, const EditorLoop& loop, MakeCall make)
    : mParamCount(paramCount > 0 ? paramCount : 0),
      mLoop(loop),
      mMake(std::move(make)),
      mEdits(std::make_unique<RelaxedAtomic<int>[]>(static_cast<std::size_t>(mParamCount))) {}

void HostCallRouter::ReportValue(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  using Kind = Call::Kind;
  bool ownEdit = EditOf(paramIdx).Load() == kNoEdit;
  // A follower the page's edit moves: the host records it as part of that edit.
  if (ownEdit && mPageEdits.Load() > 0 && mLoop.IsLoopThread()) {
    EditOf(paramIdx).Store(kJoinedEdit);
    Route({.kind = Kind::kBeginEdit, .paramIdx = paramIdx});
    ownEdit = false;
  }
  if (ownEdit) Route({.kind = Kind::kBeginEdit, .paramIdx = paramIdx});
  Route({.kind = Kind::kPerformEdit, .paramIdx = paramIdx, .normalized = normalized});
  if (ownEdit) Route({.kind = Kind::kEndEdit, .paramIdx = paramIdx});
}

void HostCallRouter::BeginEdit(int paramIdx) {
  if (!IsParamIndex(paramIdx)) return;
  const int was = EditOf(paramIdx).Exchange(kPageEdit);
  if (was == kPageEdit) return;
  mPageEdits.Store(mPageEdits.Load() + 1);
  if (was == kNoEdit) Route({.kind = Call::Kind::kBeginEdit, .paramIdx = paramIdx});
}

void HostCallRouter::EndEdit(int paramIdx) {
  if (!IsParamIndex(paramIdx) || EditOf(paramIdx).Load() != kPageEdit) return;
  Route({.kind = Call::Kind::kEndEdit, .paramIdx = paramIdx});
  EditOf(paramIdx).Store(kNoEdit);
  mPageEdits.Store(mPageEdits.Load() - 1);
  EndJoinedEdits();
}

void HostCallRouter::EndJoinedEdits() {
  if (mPageEdits.Load() > 0) return;
  for (int i = 0; i < mParamCount; ++i) {
    if (EditOf(i).Load() == kJoinedEdit) {
      Route({.kind = Call::Kind::kEndEdit, .paramIdx = i});
      EditOf(i).Store(kNoEdit);
    }
  }
}

void HostCallRouter::EndOpenEdits() {
  for (int i = 0; i < mParamCount; ++i) {
    if (EditOf(i).Exchange(kNoEdit) != kNoEdit) mMake({.kind = Call::Kind::kEndEdit, .paramIdx = i});
  }
  mPageEdits.Store(0);
}

void HostCallRouter::Route(const Call& call) {
  if (mLoop.IsLoopThread() && mQueue.PushIfAccepting(call)) return;
  mMake(call);
}

void HostCallRouter::RouteToUiThreadOnly(const Call& call) {
  mQueue.PushIfAccepting(call);
}

void HostCallRouter::RunQueued() {
  for (const Call& call : mQueue.Take()) mMake(call);
}

void HostCallRouter::TellPendingLatency() {
  if (mLatencyPending.Exchange(false)) Route({.kind = Call::Kind::kLatencyChanged});
}

}  // namespace qt
