/*
 * Converts a JSON value to int by its type, checking the range before each cast so that no
 * conversion overflows.
 */
#include "editor/JsonInt.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace qt {

std::optional<int> JsonToInt(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // The range is checked before the cast, so 3000000000 gives nothing.
    if (number > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < INT_MIN || number > INT_MAX) return std::nullopt;
    return static_cast<int>(number);
  }
  if (value.is_number_float()) {
    const double whole = std::trunc(value.get<double>());
    // The negated test also turns down NaN, for which both comparisons are false; 2147483647.9
    // truncates to INT_MAX and passes.
    if (!(whole >= static_cast<double>(INT_MIN) && whole <= static_cast<double>(INT_MAX))) return std::nullopt;
    return static_cast<int>(whole);
  }
  return std::nullopt;
}

}  // namespace qt
