#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace qt {

// Compact JSON for a page message. Bytes that are not UTF-8 (a program name read from a file) come
// out as U+FFFD instead of failing the message.
std::string SerializeForPage(const nlohmann::json& value);

}  // namespace qt
