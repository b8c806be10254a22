#include "platform/framework/NumberText.h"

#include <charconv>
#include <cmath>

namespace qt {

std::string FixedText(double value, int decimals) {
  // Room for the largest double in fixed form plus the decimals.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return {};
  return std::string(buffer, result.ptr);
}

std::optional<LeadingNumber> ParseLeadingNumber(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  double value = 0.0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  // "0x10" reads as 0 followed by "x10": the caller sees the rest and refuses it.
  return LeadingNumber{value, std::string_view(result.ptr, static_cast<std::size_t>(last - result.ptr))};
}

}  // namespace qt
