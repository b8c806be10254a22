#include "platform/framework/HostCallRouter.h"

#include <utility>

namespace qt {

HostCallRouter::HostCallRouter(int paramCount, const EditorLoop& loop, MakeCall make)
    : mParamCount(paramCount > 0 ? paramCount : 0),
      mLoop(loop),
      mMake(std::move(make)),
      mEditOpen(std::make_unique<RelaxedAtomic<bool>[]>(static_cast<std::size_t>(mParamCount))) {}

void HostCallRouter::ReportValue(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  using Kind = Call::Kind;
  const bool ownEdit = !mEditOpen[static_cast<std::size_t>(paramIdx)].Load();
  if (ownEdit) Route({.kind = Kind::kBeginEdit, .paramIdx = paramIdx});
  Route({.kind = Kind::kPerformEdit, .paramIdx = paramIdx, .normalized = normalized});
  if (ownEdit) Route({.kind = Kind::kEndEdit, .paramIdx = paramIdx});
}

void HostCallRouter::BeginEdit(int paramIdx) {
  if (!IsParamIndex(paramIdx)) return;
  mEditOpen[static_cast<std::size_t>(paramIdx)].Store(true);
  Route({.kind = Call::Kind::kBeginEdit, .paramIdx = paramIdx});
}

void HostCallRouter::EndEdit(int paramIdx) {
  if (!IsParamIndex(paramIdx)) return;
  Route({.kind = Call::Kind::kEndEdit, .paramIdx = paramIdx});
  mEditOpen[static_cast<std::size_t>(paramIdx)].Store(false);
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
