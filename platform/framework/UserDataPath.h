#pragma once

#include <string>
#include <string_view>

namespace qt {

// The per-user folder for name: the local application-data folder joined with name (at most 256
// bytes of it), without a trailing separator. Creates nothing; empty when the user's
// application-data folder is unknown.
std::string UserDataPath(std::string_view name);

}  // namespace qt
