#pragma once

#include <cstdint>
#include <vector>

namespace qt {

// A growable block of bytes holding saved state: host state, preset slots, program data. Its size
// is a signed 32-bit count; growing keeps the contents. Multi-byte values are little-endian.
class StateChunk {
 public:
  int Size() const { return static_cast<int>(mBytes.size()); }
  const std::uint8_t* Data() const { return mBytes.data(); }
  std::uint8_t* Data() { return mBytes.data(); }

  // Grows or shrinks to size bytes (new bytes 0); a negative size empties the chunk.
  void Resize(int size);
  void Clear() { mBytes.clear(); }

  // Appends count bytes and returns the new size.
  int Append(const void* bytes, int count);
  int AppendInt32(std::int32_t value);
  int AppendDouble(double value);

  // Reads the value at position; false, leaving value alone, when it does not lie wholly inside.
  bool ReadInt32(int position, std::int32_t& value) const;
  bool ReadDouble(int position, double& value) const;

  // Whether count bytes starting at position lie inside the chunk.
  bool Holds(long long position, long long count) const;

 private:
  std::vector<std::uint8_t> mBytes;
};

}  // namespace qt
