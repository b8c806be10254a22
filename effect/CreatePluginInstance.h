#pragma once

#include "platform/framework/InstanceInfo.h"

namespace qt {

class QuorvaTrelix;

// Makes one effect object under the process-wide creation lock, so no two instances are ever
// constructed at the same time. A construction that throws leaves no object, frees its memory,
// releases the lock and passes the exception on.
QuorvaTrelix* CreatePluginInstance(const InstanceInfo& info);

// Deletes the creation lock; the first CreatePluginInstance arranges for it to run at unload.
void DestroyPluginInstanceLock();

}  // namespace qt
