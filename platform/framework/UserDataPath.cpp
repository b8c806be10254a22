/*
 * Joins the local application-data folder and the first 256 bytes of name with a forward slash.
 */
#include "platform/framework/UserDataPath.h"

#include <algorithm>

#include "platform/os/UserFolders.h"

namespace qt {

namespace {

constexpr std::size_t kMaxSubPathLength = 256;

}  // namespace

std::string UserDataPath(std::string_view name) {
  const std::string base = LocalAppDataFolder();
  if (base.empty()) return {};
  return base + "/" + std::string(name.substr(0, std::min(name.size(), kMaxSubPathLength)));
}

}  // namespace qt
