#pragma once

#include <sys/resource.h>

namespace qt::test {

// Minor page faults taken so far by the calling thread: each is a first touch of a page (fresh heap
// memory, a stack page, a code page), which the kernel serves while the thread waits.
inline long MinorFaultCount() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

}  // namespace qt::test
