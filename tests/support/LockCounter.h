#pragma once

namespace qt::test {

// Linking qt_test_lock_counter routes every pthread_mutex_lock of the program's own statically
// linked code (std::mutex included) through a counting wrapper; locks inside shared libraries are
// not seen.
long LockCount();

// Mutex locks taken by the calling thread while f runs.
template <typename F>
long LocksDuring(F&& f) {
  const long before = LockCount();
  f();
  return LockCount() - before;
}

}  // namespace qt::test
