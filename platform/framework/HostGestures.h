#pragma once

#include <vector>

#include "platform/framework/HostCall.h"

namespace qt {

// The edit gestures the host has heard begin and not yet end, per parameter, and the calls that
// keep what it hears well formed: every gesture begins once and ends once, never nested.
//
// A value outside any gesture is a gesture of its own (begin, value, end). The page's gesture
// begins with its first value, since a gesture without a value is none to the host, and ends with
// the page's end. A value of a parameter without a gesture, while a page gesture is open, joins
// it: that parameter's gesture ends with the page's last. Not thread-safe: the caller makes the
// calls in the order they were asked for.
class HostGestures {
 public:
  using Calls = std::vector<HostCall>;

  explicit HostGestures(int paramCount);

  // Each appends to `calls` what the host is to hear. Nothing for an index outside the parameters.
  void Value(int paramIdx, double normalized, Calls& calls);
  void PageBegin(int paramIdx);
  void PageEnd(int paramIdx, Calls& calls);
  // Every gesture open ends (the page went, or the editor closes).
  void EndAll(Calls& calls);

  // The most calls one step above appends.
  int MaxCallsPerStep() const { return 2 * static_cast<int>(mStates.size()) + 3; }

 private:
  enum class State : unsigned char {
    kNone,
    kPageBegun,  // the page began it; the host hears of it with its first value
    kPage,       // the page's, heard by the host
    kJoined,     // joined the page's gestures, heard by the host
  };

  bool IsParam(int paramIdx) const { return paramIdx >= 0 && paramIdx < static_cast<int>(mStates.size()); }
  bool PageGestureOpen() const;
  void EndJoined(Calls& calls);

  std::vector<State> mStates;
};

}  // namespace qt
