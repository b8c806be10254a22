#pragma once

#include "platform/framework/PluginConfig.h"

namespace qt {

// The plug-in's name towards hosts, and the name of its per-user folder.
inline constexpr const char* kPluginName = "QuorvaTrelix";

// The plug-in's identity and limits as the constructor hands them to the framework.
PluginConfig MakePluginConfig();

}  // namespace qt
