#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/EditorTags.h"
#include "platform/framework/Base64.h"

namespace qt::test {

// The page's "SAMFUI" as its bridge posts it: the text's UTF-8 bytes in base64.
inline std::string Samfui(int msgTag, std::string_view text) {
  const std::string data = Base64Encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::string message = R"({"msg":"SAMFUI","msgTag":)";
  message += std::to_string(msgTag);
  message += R"(,"ctrlTag":-1,"data":")";
  message += data;
  message += R"("})";
  return message;
}

// The two ways the page loads a preset: the factory preset "Empty", and a user preset (the tests
// save it as "Mine").
struct PresetLoad {
  int msgTag;
  const char* name;
};
inline constexpr PresetLoad kPresetLoads[] = {{kMsgTagLoadFactoryPreset, "Empty"}, {kMsgTagLoadUserPreset, "Mine"}};

}  // namespace qt::test
