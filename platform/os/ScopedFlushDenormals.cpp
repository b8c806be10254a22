/*
 * Sets up flushing by reading the calling thread's floating-point control register once, writing
 * back a copy with the flush bits added, and writing the saved value back at the end. Each
 * processor family supplies the same three helpers: x86 sets both MXCSR bits, AArch64 sets the one
 * FPCR bit, and any other target reads zero and writes nothing.
 */
#include "platform/os/ScopedFlushDenormals.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace qt {

namespace {

#if defined(__x86_64__) || defined(__i386__)
constexpr unsigned kFlushToZero = 0x8000;       // MXCSR.FTZ
constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR.DAZ

std::uint64_t ReadControl() { return _mm_getcsr(); }
void WriteControl(std::uint64_t value) { _mm_setcsr(static_cast<unsigned>(value)); }
std::uint64_t WithFlushing(std::uint64_t value) { return value | kFlushToZero | kDenormalsAreZero; }
#elif defined(__aarch64__)
constexpr std::uint64_t kFlushToZero = std::uint64_t{1} << 24;  // FPCR.FZ covers inputs and results

std::uint64_t ReadControl() {
  std::uint64_t value = 0;
  asm volatile("mrs %0, fpcr" : "=r"(value));
  return value;
}
void WriteControl(std::uint64_t value) { asm volatile("msr fpcr, %0" : : "r"(value)); }
std::uint64_t WithFlushing(std::uint64_t value) { return value | kFlushToZero; }
#else
std::uint64_t ReadControl() { return 0; }
void WriteControl(std::uint64_t) {}
std::uint64_t WithFlushing(std::uint64_t value) { return value; }
#endif

}  // namespace

// The whole register is saved, so the rounding mode and any flushing an outer guard already set
// come back unchanged. Nested guards restore correctly only when they end in reverse order.
ScopedFlushDenormals::ScopedFlushDenormals() noexcept : mSaved(ReadControl()) { WriteControl(WithFlushing(mSaved)); }

// The control register belongs to the current thread, so the guard must end on the thread that
// made it.
ScopedFlushDenormals::~ScopedFlushDenormals() { WriteControl(mSaved); }

}  // namespace qt
