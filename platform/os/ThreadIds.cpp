#include "platform/os/ThreadIds.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qt {

int CurrentThreadId() { return static_cast<int>(::gettid()); }

// Signal 0 is sent to no one: the call only looks the thread up.
bool ThreadStillRuns(int threadId) { return ::tgkill(::getpid(), threadId, 0) == 0 || errno != ESRCH; }

}  // namespace qt
