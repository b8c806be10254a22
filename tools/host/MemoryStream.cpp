/*
 * Implements IBStream over a byte vector that can grow. Read, write and seek all move one shared
 * position, and tell reports it.
 */
#include "tools/host/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace qt::host {

using namespace Steinberg;

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytes < 0 || (numBytes > 0 && buffer == nullptr)) return kInvalidArgument;
  // available is clamped at zero because seek may leave the position past the end. A read from
  // there returns 0 bytes with kResultOk.
  const std::int64_t available = std::max<std::int64_t>(0, static_cast<std::int64_t>(mBytes.size()) - mPosition);
  const int32 count = static_cast<int32>(std::min<std::int64_t>(numBytes, available));
  if (count > 0) std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(count));
  mPosition += count;
  if (numBytesRead != nullptr) *numBytesRead = count;
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytes < 0 || (numBytes > 0 && buffer == nullptr)) return kInvalidArgument;
  // A write past the end grows the vector to end, and resize fills any gap with zeros. Example:
  // size 4, position 6, 2 bytes written gives size 8, with bytes 4 and 5 zero.
  const size_t end = static_cast<size_t>(mPosition) + static_cast<size_t>(numBytes);
  if (end > mBytes.size()) mBytes.resize(end);
  if (numBytes > 0) std::memcpy(mBytes.data() + mPosition, buffer, static_cast<size_t>(numBytes));
  mPosition = static_cast<std::int64_t>(end);
  if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  std::int64_t base = 0;
  switch (mode) {
    case kIBSeekSet: base = 0; break;
    case kIBSeekCur: base = mPosition; break;
    case kIBSeekEnd: base = static_cast<std::int64_t>(mBytes.size()); break;
    default: return kInvalidArgument;
  }
  // Only a negative target is refused; a position beyond the end is allowed and takes effect on
  // the next read or write.
  if (base + pos < 0) return kInvalidArgument;
  mPosition = base + pos;
  if (result != nullptr) *result = mPosition;
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos) {
  if (pos == nullptr) return kInvalidArgument;
  *pos = mPosition;
  return kResultOk;
}

}  // namespace qt::host
