#include "platform/os/CreationLock.h"

#include <cstdlib>
#include <mutex>

namespace qt {

namespace {

std::once_flag gCreationLockOnce;
std::mutex* gCreationLock = nullptr;

}  // namespace

void EnsureCreationLock(void (*atUnload)()) {
  std::call_once(gCreationLockOnce, [atUnload] {
    gCreationLock = new std::mutex;
    std::atexit(atUnload);
  });
}

void DeleteCreationLock() {
  delete gCreationLock;
  gCreationLock = nullptr;
}

CreationLockGuard::CreationLockGuard() { gCreationLock->lock(); }

CreationLockGuard::~CreationLockGuard() { gCreationLock->unlock(); }

}  // namespace qt
