#pragma once

namespace qt {

// The system's ids of this process's threads: unique among its running threads, reused only
// after a thread has ended.

// The calling thread's id.
int CurrentThreadId();

// Whether the thread of that id still runs; false once it has ended.
bool ThreadStillRuns(int threadId);

}  // namespace qt
