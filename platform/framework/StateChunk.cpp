/*
 * Keeps saved state as a byte vector and writes and reads 32-bit integers and doubles in
 * little-endian order on any machine. Every read checks its bounds first.
 */
#include "platform/framework/StateChunk.h"

#include <bit>

namespace qt {

namespace {

void PutLittleEndian(std::uint8_t* target, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t GetLittleEndian(const std::uint8_t* source, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(source[i]) << (8 * i);
  return value;
}

}  // namespace

void StateChunk::Resize(int size) { mBytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }

int StateChunk::Append(const void* bytes, int count) {
  if (count > 0) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    mBytes.insert(mBytes.end(), first, first + count);
  }
  return Size();
}

int StateChunk::AppendInt32(std::int32_t value) {
  std::uint8_t bytes[4];
  PutLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
  return Append(bytes, 4);
}

int StateChunk::AppendDouble(double value) {
  std::uint8_t bytes[8];
  // The double goes out as its raw bit pattern, so NaN payloads and signed zeros come back as they
  // were.
  PutLittleEndian(bytes, std::bit_cast<std::uint64_t>(value), 8);
  return Append(bytes, 8);
}

bool StateChunk::Holds(long long position, long long count) const {
  // Comparing position with size - count in long long keeps a large position + count from
  // overflowing. Example: size 10 holds (6, 4) but not (7, 4).
  return position >= 0 && count >= 0 && position <= static_cast<long long>(mBytes.size()) - count;
}

bool StateChunk::ReadInt32(int position, std::int32_t& value) const {
  if (!Holds(position, 4)) return false;
  // Going through uint32_t restores the sign: the bytes FF FF FF FF read back as -1.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(mBytes.data() + position, 4)));
  return true;
}

bool StateChunk::ReadDouble(int position, double& value) const {
  if (!Holds(position, 8)) return false;
  value = std::bit_cast<double>(GetLittleEndian(mBytes.data() + position, 8));
  return true;
}

}  // namespace qt
