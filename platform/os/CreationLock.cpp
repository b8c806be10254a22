#include "platform/os/CreationLock.h"

#include <mutex>

namespace qt {

namespace {

std::once_flag gCreationLockOnce;
std::mutex* gCreationLock = nullptr;

// Runs its action when this library is unloaded, or at exit when it never is. A static's destructor
// is tied to the library that holds it; a plain atexit entry can outlive the library's code.
struct UnloadAction {
  void (*action)();
  ~UnloadAction() { action(); }
};

}  // namespace

void EnsureCreationLock(void (*atUnload)()) {
  std::call_once(gCreationLockOnce, [atUnload] {
    gCreationLock = new std::mutex;
    static UnloadAction unload{atUnload};
  });
}

void DeleteCreationLock() {
  delete gCreationLock;
  gCreationLock = nullptr;
}

CreationLockGuard::CreationLockGuard() { gCreationLock->lock(); }

CreationLockGuard::~CreationLockGuard() { gCreationLock->unlock(); }

}  // namespace qt
