/*
 * Checks preset names sent by the page, maps each one to an ".fxp" file in the user folder, and
 * lists the folder's presets for the page's preset list.
 */
#include "editor/UserPresets.h"

#include <algorithm>

#include "effect/QuorvaTrelix.h"
#include "editor/UserDataFolder.h"
#include "platform/framework/Utf8.h"
#include "platform/os/FileSystem.h"

namespace qt {

namespace {

constexpr std::string_view kPresetExtension = ".fxp";

}  // namespace

bool IsAcceptablePresetName(std::string_view name) {
  // ".." is refused anywhere in the name, so "a..b" fails too, and text that is not UTF-8 is
  // turned down before the character scan.
  if (name.empty() || name.find("..") != std::string_view::npos || !IsValidUtf8(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Bytes are compared as unsigned, so UTF-8 bytes of 0x80 and up pass while 0x00 to 0x1F fail.
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
  });
}

std::string UserPresetPath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name) + std::string(kPresetExtension);
}

std::vector<std::string> ListUserPresets(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  EnsureFolderExists(folder);
  for (const std::string& entry : ListFolder(folder)) {
    // An entry named just ".fxp" passes this test and gives an empty name.
    if (entry.size() >= kPresetExtension.size() && entry.ends_with(kPresetExtension) && IsValidUtf8(entry)) {
      names.push_back(entry.substr(0, entry.size() - kPresetExtension.size()));
    }
  }
  return names;
}

void QuorvaTrelix::ScanUserPresets() { mUserPresetNames = ListUserPresets(UserDataFolder()); }

}  // namespace qt
