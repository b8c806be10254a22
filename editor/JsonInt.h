#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace qt {

// A JSON value read as int the way the editor's files and messages are read: an integer keeps its
// value, a number with a fraction loses it toward zero, true and false give 1 and 0. Nothing for any
// other type or a number beyond int.
std::optional<int> JsonToInt(const nlohmann::json& value);

}  // namespace qt
