#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread: what other threads allocate meanwhile (a timer, the host) is not the call's doing.
thread_local long tAllocations = 0;
thread_local bool tFailing = false;
thread_local long tFailAfter = -1;  // allocations to go before the one that fails; negative: none

// Out of line, so that the compiler does not pair this free with the operator new it replaces.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
  ++tAllocations;
  if (tFailing) throw std::bad_alloc();
  if (tFailAfter >= 0 && tFailAfter-- == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }

namespace qt::test {

long AllocationCount() { return tAllocations; }

void FailAllocations(bool fail) { tFailing = fail; }

void FailAllocationAfter(long n) { tFailAfter = n; }
bool AllocationFailurePending() { return tFailAfter >= 0; }

}  // namespace qt::test
