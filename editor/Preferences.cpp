#include "editor/Preferences.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "editor/UiMode.h"
#include "editor/UserDataFolder.h"
#include "effect/QuorvaTrelix.h"
#include "platform/os/FileSystem.h"

namespace qt {

namespace {

using Json = nlohmann::json;

bool ToInt(const Json& value, int& result) {
  if (value.is_boolean()) {
    result = value.get<bool>() ? 1 : 0;
    return true;
  }
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(INT_MAX)) return false;
    result = static_cast<int>(number);
    return true;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < INT_MIN || number > INT_MAX) return false;
    result = static_cast<int>(number);
    return true;
  }
  if (value.is_number_float()) {
    const double whole = std::trunc(value.get<double>());
    if (!(whole >= static_cast<double>(INT_MIN) && whole <= static_cast<double>(INT_MAX))) return false;
    result = static_cast<int>(whole);
    return true;
  }
  return false;
}

}  // namespace

int ReadPreferences(const std::string& folder) {
  if (folder.empty()) return kUiModeAuto;
  EnsureFolderExists(folder);
  const std::string path = folder + "/" + kPreferencesFileName;
  const long long size = RegularFileSize(path);
  if (size < 0 || size > kMaxPreferencesSize) return kUiModeAuto;
  std::ifstream file(path, std::ios::binary);
  if (!file) return kUiModeAuto;
  try {
    const Json document = Json::parse(file, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    if (!document.is_object()) return kUiModeAuto;
    const auto dark = document.find("dark");
    int mode = kUiModeAuto;
    if (dark == document.end() || !ToInt(*dark, mode)) return kUiModeAuto;
    return mode;
  } catch (const Json::exception&) {
    return kUiModeAuto;
  }
}

int QuorvaTrelix::LoadPreferences() { return ReadPreferences(UserDataFolder()); }

}  // namespace qt
