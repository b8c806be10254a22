/*
 * Counts mutex locks per thread by standing in for pthread_mutex_lock through the linker's symbol
 * wrapping; LockCount reads the calling thread's tally.
 */
#include "tests/support/LockCounter.h"

#include <pthread.h>

namespace {

// The count is per thread, so other threads' locks never enter a LocksDuring difference.
thread_local long tLocks = 0;

}  // namespace

extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
  ++tLocks;
  return __real_pthread_mutex_lock(mutex);
}

namespace qt::test {

long LockCount() { return tLocks; }

}  // namespace qt::test
