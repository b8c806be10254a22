#pragma once

#include <cstdint>

namespace qt {

// For its lifetime, floating-point results too small for a normal number become zero and such
// inputs count as zero (flush-to-zero and denormals-are-zero); the caller's control register comes
// back on destruction. Audio callbacks run inside one: recursive filters fed silence would
// otherwise settle on subnormal numbers, which the processor handles many times more slowly.
// Processors without these modes are left alone.
class ScopedFlushDenormals {
 public:
  ScopedFlushDenormals() noexcept;
  ~ScopedFlushDenormals();
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

 private:
  std::uint64_t mSaved = 0;
};

}  // namespace qt
