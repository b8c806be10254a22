/*
 * Reads and writes the interface mode in the user folder's preferences file. The effect's
 * LoadPreferences and SavePreferences wrap these calls with UserDataFolder, and the save holds the
 * file mutex that user preset saves also take.
 */
#include "editor/Preferences.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "editor/JsonInt.h"
#include "editor/UiMode.h"
#include "editor/UserDataFolder.h"
#include "effect/QuorvaTrelix.h"
#include "platform/os/FileSystem.h"

namespace qt {

namespace {

using Json = nlohmann::json;

}  // namespace

int ReadPreferences(const std::string& folder) {
  if (folder.empty()) return kUiModeAuto;
  EnsureFolderExists(folder);
  const std::string path = folder + "/" + kPreferencesFileName;
  // The size is checked before the file is opened, so an oversized file is never parsed, and a
  // negative size is treated as no file.
  const long long size = RegularFileSize(path);
  if (size < 0 || size > kMaxPreferencesSize) return kUiModeAuto;
  std::ifstream file(path, std::ios::binary);
  if (!file) return kUiModeAuto;
  try {
    const Json document = Json::parse(file, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    if (!document.is_object()) return kUiModeAuto;
    const auto dark = document.find("dark");
    if (dark == document.end()) return kUiModeAuto;
    // A "dark" that is present but cannot be converted, such as a string or 1e20, also falls back
    // to auto.
    return JsonToInt(*dark).value_or(kUiModeAuto);
  } catch (const Json::exception&) {
    return kUiModeAuto;
  }
}

bool WritePreferences(const std::string& folder, int uiMode) {
  if (folder.empty()) return false;
  std::ofstream file(folder + "/" + kPreferencesFileName, std::ios::binary | std::ios::trunc);
  // Any int is written as given, including modes outside 0 to 2.
  file << "{\"dark\":" << std::to_string(uiMode) << "}";
  // The stream's state reports whether the open and the writes succeeded.
  return static_cast<bool>(file);
}

int QuorvaTrelix::LoadPreferences() { return ReadPreferences(UserDataFolder()); }

void QuorvaTrelix::SavePreferences(int uiMode) {
  const std::lock_guard lock(mFileMutex);
  WritePreferences(UserDataFolder(), uiMode);
}

}  // namespace qt
