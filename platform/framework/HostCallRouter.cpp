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
  if (ownEdit && PageEditOpen() && mLoop.IsLoopThread()) {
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
  if (EditOf(paramIdx).Exchange(kPageEdit) == kNoEdit) Route({.kind = Call::Kind::kBeginEdit, .paramIdx = paramIdx});
}

void HostCallRouter::EndEdit(int paramIdx) {
  if (!IsParamIndex(paramIdx) || EditOf(paramIdx).Load() != kPageEdit) return;
  Route({.kind = Call::Kind::kEndEdit, .paramIdx = paramIdx});
  EditOf(paramIdx).Store(kNoEdit);
  EndJoinedEdits();
}

bool HostCallRouter::PageEditOpen() {
  for (int i = 0; i < mParamCount; ++i) {
    if (EditOf(i).Load() == kPageEdit) return true;
  }
  return false;
}

void HostCallRouter::EndJoinedEdits() {
  if (PageEditOpen()) return;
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
}

void HostCallRouter::Route(const Call& call) {
  if (mLoop.IsLoopThread()) {
    if (mQueue.PushIfAccepting(call)) return;
    if (!EditorThreadMayMake(call)) return;
  }
  mMake(call);
}

bool HostCallRouter::EditorThreadMayMake(const Call& call) const {
  if (!mInstanceLive.load()) return false;
  return call.kind == Call::Kind::kLatencyChanged || mEditorOpen.load();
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
