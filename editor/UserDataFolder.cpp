/*
 * Gives the per-user folder by passing the plug-in name to UserDataPath.
 */
#include "editor/UserDataFolder.h"

#include "effect/EffectConfig.h"
#include "platform/framework/UserDataPath.h"

namespace qt {

std::string UserDataFolder() { return UserDataPath(kPluginName); }

}  // namespace qt
