#pragma once

namespace qt::test {

// Linking this replaces the program's global operator new and delete with counting ones, so a test
// can prove that a call allocates nothing. Shared objects the program loads later bind to them too.
// Allocations made so far by the calling thread.
long AllocationCount();

// What running f allocated on the calling thread.
template <typename F>
long AllocationsDuring(F&& f) {
  const long before = AllocationCount();
  f();
  return AllocationCount() - before;
}

// Runs f with every allocation of the calling thread failing: operator new throws std::bad_alloc.
void FailAllocations(bool fail);
template <typename F>
void WithAllocationsFailing(F&& f) {
  FailAllocations(true);
  f();
  FailAllocations(false);
}

// Makes one allocation of the calling thread fail, the one after the next n, so that a test can
// fail each allocation of a call in turn; a negative n disarms it. Whether it is still to come:
void FailAllocationAfter(long n);
bool AllocationFailurePending();

}  // namespace qt::test
