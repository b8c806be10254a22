/*
 * Handles the messages the editor page sends: the data block becomes text up to its first zero,
 * and the tag selects a preset restore, a user preset save, an interface mode read from a strict
 * JSON object, or a view size read from one. Every tag, known or not, is answered with true.
 */
#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "editor/EditorTags.h"
#include "editor/JsonInt.h"
#include "editor/UserDataFolder.h"
#include "editor/UserPresets.h"
#include "effect/QuorvaTrelix.h"

namespace qt {

namespace {

using Json = nlohmann::json;

constexpr const char* kFactoryPresetName = "Empty";

// The message text: the block's bytes up to its first zero or its end.
std::string_view MessageText(int dataSize, const void* data) {
  if (dataSize <= 0 || data == nullptr) return {};
  const auto* first = static_cast<const char*>(data);
  // The view ends at the first zero within dataSize bytes, or at dataSize when there is none: for
  // the bytes 'a', 'b', 0, 'c' with size 4 it is "ab".
  return std::string_view(first, static_cast<std::size_t>(std::find(first, first + dataSize, '\0') - first));
}

// The top-level object of a strictly parsed text, or nothing.
std::optional<Json> ParseObject(std::string_view text) {
  try {
    // Comments are rejected and errors throw, so malformed text gives nothing, as does valid JSON
    // whose top level is an array or a scalar.
    Json document = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    if (document.is_object()) return document;
  } catch (const Json::exception&) {
  }
  return std::nullopt;
}

// The leading decimal integer of text as atoi reads it (white space, a sign, digits), held within int.
int LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The running value is capped at INT_MAX + 1, so a long run of digits never overflows long
    // long, and "-2147483648" still reaches INT_MIN while larger magnitudes clamp to INT_MIN or
    // INT_MAX.
    value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  return static_cast<int>(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

}  // namespace

bool QuorvaTrelix::HandleEditorMessage(int msgTag, int, int dataSize, const void* data) {
  const std::string_view text = MessageText(dataSize, data);
  switch (msgTag) {
    case kMsgTagLoadFactoryPreset:
      RestoreFromEditor([&] {
        if (text != kFactoryPresetName) return RestorePresetByName(text);
        // "Empty" always means the defaults, whatever a loaded program file left in its slot.
        DefaultParamValues();
        AnnounceAllParams(kSourceRestore);
        SendAllParamValuesToEditor();
        return true;
      });
      break;
    case kMsgTagLoadUserPreset:
      // The name is checked before it is joined into a path, so the file stays in the user folder;
      // with no folder nothing is loaded.
      if (IsAcceptablePresetName(text)) {
        const std::string folder = UserDataFolder();
        if (!folder.empty()) RestoreFromEditor([&] { return LoadProgramFile(UserPresetPath(folder, text)); });
      }
      break;
    case kMsgTagSaveUserPreset:
      if (IsAcceptablePresetName(text)) {
        const std::string folder = UserDataFolder();
        if (!folder.empty()) {
          const std::lock_guard lock(mFileMutex);
          SaveProgramFile(UserPresetPath(folder, text));
        }
      }
      // The list is rescanned and sent even when the name was refused, so the page gets an answer
      // to every save.
      ScanUserPresets();
      SendUserPresetList();
      break;
    case kMsgTagPreferences:
      if (const auto preferences = ParseObject(text)) {
        const auto dark = preferences->find("dark");
        if (dark == preferences->end() || !dark->is_string()) break;
        // Only a string member is read here: "2" gives 2, "2x" gives 2 and "x" gives 0, which is
        // auto.
        mUiMode = LeadingInteger(dark->get_ref<const std::string&>());
        SavePreferences(mUiMode);
      }
      break;
    case kMsgTagResize:
      if (const auto size = ParseObject(text)) {
        const auto y = size->find("y");
        const auto x = size->find("x");
        // Both members must exist and convert through JsonToInt, so {"x": 800.7, "y": 600} resizes
        // to 800 by 600.
        if (y == size->end() || x == size->end()) break;
        const std::optional<int> height = JsonToInt(*y);
        const std::optional<int> width = JsonToInt(*x);
        if (height && width) ResizeEditorView(*width, *height);
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace qt
