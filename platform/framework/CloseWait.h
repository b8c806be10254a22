#pragma once

#include <chrono>

namespace qt {

// How long a close (of an instance, or of its editor) waits for a call of ours under way in the
// host. A host may hold a lock of its own around the close and take it in that very call, so the
// close never waits for ever: past the bound it returns, and the call returns later into memory
// that is kept for it until then.
inline constexpr std::chrono::milliseconds kCloseWait{1000};

using CloseDeadline = std::chrono::steady_clock::time_point;

inline CloseDeadline CloseDeadlineFromNow() { return std::chrono::steady_clock::now() + kCloseWait; }

}  // namespace qt
