#pragma once

#include <string>

namespace qt {

// The user's local application-data folder: $XDG_DATA_HOME when set to an absolute path, else
// $HOME/.local/share. Empty when neither can be found; callers then skip every file operation.
std::string LocalAppDataFolder();

}  // namespace qt
