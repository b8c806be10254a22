#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qt {

// Whether a name from the page may become a user preset's file name: UTF-8, not empty, and without
// a slash, backslash, colon, control character or "..", so that its file stays in the user folder.
bool IsAcceptablePresetName(std::string_view name);

// The user preset file of an acceptable name in folder.
std::string UserPresetPath(const std::string& folder, std::string_view name);

// The preset names in folder (made when missing): every entry ending in ".fxp", without it, in
// listing order; names that are not UTF-8 are left out. Empty when the folder cannot be listed.
std::vector<std::string> ListUserPresets(const std::string& folder);

}  // namespace qt
