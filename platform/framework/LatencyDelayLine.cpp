/*
 * Delays audio one block at a time. Prepare sizes the carried buffers once, SetDelay picks a
 * length within them and zeroes them, and Process moves samples between the input, the carried
 * buffer and the output.
 */
#include "platform/framework/LatencyDelayLine.h"

#include <algorithm>
#include <cmath>

namespace qt {

void LatencyDelayLine::Prepare(int nChannels, int maxDelay) {
  mMaxDelay = std::max(0, maxDelay);
  mCarried.assign(static_cast<std::size_t>(std::max(0, nChannels)), std::vector<double>(static_cast<std::size_t>(mMaxDelay)));
  mDelay = 0;
}

void LatencyDelayLine::SetDelay(int samples) {
  mDelay = std::clamp(samples, 0, mMaxDelay);
  Clear();
}

void LatencyDelayLine::Clear() {
  for (std::vector<double>& carried : mCarried) std::fill(carried.begin(), carried.end(), 0.0);
}

void LatencyDelayLine::Process(int channel, const double* input, double* delayed, int nFrames) {
  if (nFrames <= 0) return;
  const auto n = static_cast<std::size_t>(nFrames);
  const auto d = static_cast<std::size_t>(mDelay);
  double* carried = mCarried[static_cast<std::size_t>(channel)].data();
  // Example with a delay of 3: a block of 5 puts out the 3 carried samples, then inputs 0 and 1,
  // and keeps inputs 2 to 4. A block of 2 puts out 2 carried samples, moves the third to the front
  // and appends both inputs.
  if (n >= d) {
    std::copy_n(carried, d, delayed);
    std::copy_n(input, n - d, delayed + d);
    std::copy_n(input + (n - d), d, carried);
  } else {
    std::copy_n(carried, n, delayed);
    std::copy(carried + n, carried + d, carried);  // forward copy: the target starts first
    std::copy_n(input, n, carried + (d - n));
  }
  // A NaN or an infinity would come out of the next block: it comes out as silence.
  for (std::size_t i = 0; i < d; ++i) {
    if (!std::isfinite(carried[i])) carried[i] = 0.0;
  }
}

}  // namespace qt
