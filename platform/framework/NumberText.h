#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qt {

// Numbers as text, the same under every process locale: a point is always the decimal separator.

// Fixed-point with exactly `decimals` digits after the point ("%.*f" in the C locale).
std::string FixedText(double value, int decimals);

// The number at the start of text ("+" or "-" allowed, decimal or exponent form) and the rest of the
// text after it; nothing when text does not start with a finite number. "nan", "inf" and
// hexadecimal forms are not numbers here.
struct LeadingNumber {
  double value;
  std::string_view rest;
};
std::optional<LeadingNumber> ParseLeadingNumber(std::string_view text);

}  // namespace qt
