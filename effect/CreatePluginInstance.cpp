/*
 * Builds each effect object while holding the process-wide creation lock, which
 * DestroyPluginInstanceLock later deletes.
 */
#include "effect/CreatePluginInstance.h"

#include "effect/QuorvaTrelix.h"
#include "platform/os/CreationLock.h"

namespace qt {

QuorvaTrelix* CreatePluginInstance(const InstanceInfo& info) {
  EnsureCreationLock(&DestroyPluginInstanceLock);
  const CreationLockGuard lock;
  return new QuorvaTrelix(info);
}

void DestroyPluginInstanceLock() { DeleteCreationLock(); }

}  // namespace qt
