#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace qt {

// Script texts for the page, formatted the same under every process locale.

// The longest script text the page is sent, plus one.
inline constexpr std::size_t MaxScriptLength = 1048576;

// One argument of a script format: "%i" takes an integer, "%lu" an unsigned one, "%f" a double
// (six decimals), "%s" a text inserted unchanged.
using ScriptArg = std::variant<long long, unsigned long, double, std::string_view>;

// Formats into target as printf would in the "C" locale. False, with target empty, when the text
// would be MaxScriptLength characters or longer (such a script is not run), or when the format and
// the arguments do not match.
bool FormatScript(std::string& target, std::string_view format, std::initializer_list<ScriptArg> args);

}  // namespace qt
