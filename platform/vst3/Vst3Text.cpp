/*
 * Converts text between VST 3's UTF-16 TChar buffers and UTF-8 strings. ToUtf8 reads up to
 * capacity units or up to the first zero, joins surrogate pairs and turns lone surrogates into
 * U+FFFD. ToString128 decodes the UTF-8 one code point at a time with DecodeUtf8 and writes
 * UTF-16, stopping before any code point that would not fit.
 */
#include "platform/vst3/Vst3Text.h"

#include <cstdint>

namespace qt::vst3 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Example: U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one code point at text[i], moving i past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  // Lead bytes from 0x80 to 0xBF are continuation bytes and get -1.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  // Lead bytes above 0xF4 could only start values past 0x10FFFF.
  if (extra < 0 || lead > 0xF4) return kReplacement;
  // The mask keeps the lead's payload bits: 0x1F for one continuation byte, 0x0F for two, 0x07 for
  // three.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // On a bad or missing continuation byte, i stays on it, so the next call reads it as a lead
    // byte.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  // This rejects overlong forms, values past 0x10FFFF and surrogates; for example, 0xC0 0x80
  // decodes to 0, which is below 0x80.
  if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  return c;
}

}  // namespace

std::string ToUtf8(const Steinberg::Vst::TChar* text, std::size_t capacity) {
  std::string out;
  if (text == nullptr) return out;
  for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
    const char32_t unit = static_cast<char16_t>(text[i]);
    // The i + 1 < capacity check keeps the read inside the buffer. Example: 0xD83D followed by
    // 0xDE00 becomes U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < capacity) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  return out;
}

void ToString128(std::string_view utf8, Steinberg::Vst::String128 out) {
  constexpr std::size_t kLast = 127;  // room for the terminating zero
  std::size_t length = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, i);
    if (c >= 0x10000) {
      // A pair is never split: at length 126, 126 + 2 > 127, so the loop stops and the zero goes
      // into out[126].
      if (length + 2 > kLast) break;
      out[length++] = static_cast<Steinberg::Vst::TChar>(0xD800 + ((c - 0x10000) >> 10));
      out[length++] = static_cast<Steinberg::Vst::TChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      if (length + 1 > kLast) break;
      out[length++] = static_cast<Steinberg::Vst::TChar>(c);
    }
  }
  // Empty input gives out[0] = 0.
  out[length] = 0;
}

}  // namespace qt::vst3
