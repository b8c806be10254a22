/*
 * Encodes three bytes at a time into four characters, with padding. Decodes by shifting six-bit
 * values into an accumulator that emits a byte whenever eight bits gather.
 */
#include "platform/framework/Base64.h"

namespace qt {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits of an alphabet character, or -1.
int SixBits(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  // Base64ScriptSize counts the terminating zero, so one less is the text length: 4 bytes give
  // 4*2+1-1 = 8 characters.
  text.reserve(Base64ScriptSize(count) - 1);
  std::size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 63];
  }
  // One or two bytes remain; they become two or three characters plus "=" padding, so one byte
  // 0x4D gives "TQ==".
  const std::size_t left = count - i;
  if (left > 0) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (left == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::size_t Base64Decode(std::string_view text, std::uint8_t* block, std::size_t blockSize) {
  std::size_t written = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  for (const char c : text) {
    if (written == blockSize) break;
    const int value = SixBits(c);
    if (value < 0) break;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      block[written++] = static_cast<std::uint8_t>(bits >> bitCount);
      // Masks off the emitted byte so at most six leftover bits remain, and the accumulator never
      // holds more than twelve.
      bits &= (1u << bitCount) - 1;
    }
  }
  return written;
}

}  // namespace qt
