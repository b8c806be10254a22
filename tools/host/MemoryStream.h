/*
 * Holds the plug-in's state in memory: the stream starts empty for getState, or holds given bytes
 * for setState, and Bytes() returns everything written. As a HostUnknown it lives by value in its
 * owner; the plug-in's addRef and release never free it.
 */
#pragma once

#include "tools/host/HostUnknown.h"

#include <pluginterfaces/base/ibstream.h>

#include <cstdint>
#include <vector>

namespace qt::host {

// An in-memory stream for state: what the plug-in writes is kept in Bytes().
class MemoryStream final : public HostUnknown<Steinberg::IBStream> {
 public:
  MemoryStream() = default;
  // The bytes are moved in and the position stays 0, so reading starts at the first byte.
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}

  Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
  Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                      Steinberg::int32* numBytesWritten) override;
  Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
  Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

  const std::vector<std::uint8_t>& Bytes() const { return mBytes; }
  std::int64_t Position() const { return mPosition; }

 private:
  std::vector<std::uint8_t> mBytes;
  std::int64_t mPosition = 0;
};

}  // namespace qt::host
