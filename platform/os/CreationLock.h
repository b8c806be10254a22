#pragma once

namespace qt {

// The process-wide lock that serialises the construction of plug-in instances. It is made on first
// use by a thread-safe one-time initialisation and deleted at unload.

// Makes the lock on the first call in the process and, in the same one-time step, registers
// atUnload to run when the library is unloaded (or at exit). Later calls do nothing.
void EnsureCreationLock(void (*atUnload)());

// Deletes the lock; nothing may take it afterwards.
void DeleteCreationLock();

// Holds the lock for its lifetime; the lock must exist.
class CreationLockGuard {
 public:
  CreationLockGuard();
  ~CreationLockGuard();
  CreationLockGuard(const CreationLockGuard&) = delete;
  CreationLockGuard& operator=(const CreationLockGuard&) = delete;
};

}  // namespace qt
