#pragma once

#include <string>

namespace qt {

// The per-user folder of the plug-in: the user's local application-data folder joined with the
// plug-in's name. Holds "preferences.json" and the user presets. Empty when the user's
// application-data folder is unknown, in which case every file operation is skipped.
std::string UserDataFolder();

}  // namespace qt
