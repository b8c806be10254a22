#pragma once

#include <string>

namespace qt {

inline constexpr const char* kPreferencesFileName = "preferences.json";

// The interface mode kept in folder's "preferences.json": the integer member "dark" of the
// top-level object (a number loses its fraction, true and false give 1 and 0). Makes the folder
// when it is missing. Every failure gives kUiModeAuto: no folder, no readable file, a file of more
// than kMaxPreferencesSize bytes, text that is not strict JSON, no "dark", "dark" of another type
// or beyond the range of int.
int ReadPreferences(const std::string& folder);

inline constexpr long long kMaxPreferencesSize = 64 * 1024;

// Writes exactly {"dark":N} into folder's "preferences.json" (the folder is not made); false when
// the file could not be written.
bool WritePreferences(const std::string& folder, int uiMode);

}  // namespace qt
