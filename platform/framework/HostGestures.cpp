/*
 * Tracks, per parameter, whether the host has heard an edit gesture begin, and turns the router's
 * steps into begin, perform and end calls appended to the caller's vector. Value opens a gesture
 * when none is open. PageBegin marks one the host will hear of at the next value, or takes over a
 * joined one. PageEnd and EndAll close what the host heard.
 */
#include "platform/framework/HostGestures.h"

#include <algorithm>

namespace qt {

namespace {

HostCall Edit(HostCall::Kind kind, int paramIdx, double normalized = 0.0) {
  return {.kind = kind, .paramIdx = paramIdx, .normalized = normalized};
}

}  // namespace

HostGestures::HostGestures(int paramCount) : mStates(static_cast<std::size_t>(std::max(paramCount, 0)), State::kNone) {}

void HostGestures::Value(int paramIdx, double normalized, Calls& calls) {
  using Kind = HostCall::Kind;
  if (!IsParam(paramIdx)) return;
  State& state = mStates[static_cast<std::size_t>(paramIdx)];
  // Example: a value of parameter 3 with nothing open gives begin, perform, end; the same while
  // the page holds parameter 1 gives begin, perform, and parameter 3 stays joined until the page's
  // last gesture ends.
  const bool ownGesture = state == State::kNone && !PageGestureOpen();
  if (state == State::kPageBegun || state == State::kNone) {
    calls.push_back(Edit(Kind::kBeginEdit, paramIdx));
    state = state == State::kPageBegun ? State::kPage : State::kJoined;
  }
  calls.push_back(Edit(Kind::kPerformEdit, paramIdx, normalized));
  if (ownGesture) {
    calls.push_back(Edit(Kind::kEndEdit, paramIdx));
    state = State::kNone;
  }
}

void HostGestures::PageBegin(int paramIdx) {
  if (!IsParam(paramIdx)) return;
  State& state = mStates[static_cast<std::size_t>(paramIdx)];
  if (state == State::kNone) state = State::kPageBegun;
  if (state == State::kJoined) state = State::kPage;  // the page takes over what is open
}

void HostGestures::PageEnd(int paramIdx, Calls& calls) {
  if (!IsParam(paramIdx)) return;
  State& state = mStates[static_cast<std::size_t>(paramIdx)];
  if (state == State::kPage) calls.push_back(Edit(HostCall::Kind::kEndEdit, paramIdx));
  // A page gesture that never had a value ends silently, since the host never heard it begin.
  if (state == State::kPage || state == State::kPageBegun) state = State::kNone;
  if (!PageGestureOpen()) EndJoined(calls);
}

void HostGestures::EndAll(Calls& calls) {
  for (std::size_t i = 0; i < mStates.size(); ++i) {
    if (mStates[i] == State::kPage || mStates[i] == State::kJoined) {
      calls.push_back(Edit(HostCall::Kind::kEndEdit, static_cast<int>(i)));
    }
    mStates[i] = State::kNone;
  }
}

bool HostGestures::PageGestureOpen() const {
  return std::find(mStates.begin(), mStates.end(), State::kPage) != mStates.end();
}

void HostGestures::EndJoined(Calls& calls) {
  for (std::size_t i = 0; i < mStates.size(); ++i) {
    if (mStates[i] != State::kJoined) continue;
    calls.push_back(Edit(HostCall::Kind::kEndEdit, static_cast<int>(i)));
    mStates[i] = State::kNone;
  }
}

}  // namespace qt
