#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qt {

// Standard base64 as the page bridge carries payloads: the RFC 4648 alphabet, "=" padding to a
// multiple of four characters, no line breaks.
std::string Base64Encode(const std::uint8_t* bytes, std::size_t count);

// The size a script call states for count payload bytes: the base64 text's length plus the zero
// that ends it.
constexpr std::size_t Base64ScriptSize(std::size_t count) { return 4 * ((count + 2) / 3) + 1; }

// The bytes a text of textLength characters is decoded into: three quarters of it, rounded down.
constexpr std::size_t Base64BlockSize(std::size_t textLength) { return 3 * textLength / 4; }

// Decodes from the first character: each character of the alphabet adds six bits and every eight
// complete bits write the next byte of block. Stops at the first character outside the alphabet
// ("=" included) or when blockSize bytes are written; leftover bits are dropped. Returns the bytes
// written; the rest of block is left as it was.
std::size_t Base64Decode(std::string_view text, std::uint8_t* block, std::size_t blockSize);

}  // namespace qt
