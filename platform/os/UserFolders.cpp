/*
 * Finds the data folder by trying XDG_DATA_HOME, then HOME, then the password entry's home folder.
 * Each is taken only when it starts with '/', so an unset or relative value falls through to the
 * next.
 */
#include "platform/os/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qt {

namespace {

std::string AbsoluteOrEmpty(const char* path) {
  if (path == nullptr || path[0] != '/') return {};
  return path;
}

std::string HomeFolder() {
  std::string home = AbsoluteOrEmpty(std::getenv("HOME"));
  if (!home.empty()) return home;
  // getpwuid returns static storage, so pw_dir is copied into the returned string at once.
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? AbsoluteOrEmpty(entry->pw_dir) : std::string();
}

}  // namespace

std::string LocalAppDataFolder() {
  std::string dataHome = AbsoluteOrEmpty(std::getenv("XDG_DATA_HOME"));
  if (!dataHome.empty()) return dataHome;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.local/share";
}

}  // namespace qt
