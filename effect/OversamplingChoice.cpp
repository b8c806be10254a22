#include "effect/OversamplingChoice.h"

#include <algorithm>
#include <cmath>

#include "dsp/HalfBandGroupDelay.h"
#include "effect/ParamIndex.h"

namespace qt {

namespace {

// "Auto" keeps the clipper's rate at or below this.
constexpr int kAutoMaxInternalRate = 1536000;
constexpr int kMaxOuterExponent = 4;  // 16x
constexpr int kMaxAutoExponent = 5;   // 32x: 16x outside, 2x inside

// The nested chain delays by the outer oversampler's filters plus the inner one's, which run at
// the outer rate; the host is told the nearest whole number of samples.
OversamplingChoice WithLatency(int outerExponent, int innerExponent, int totalOversampling) {
  const double delay = HalfBandGroupDelay(outerExponent) + HalfBandGroupDelay(innerExponent) / (1 << outerExponent);
  return {outerExponent, innerExponent, totalOversampling, static_cast<int>(std::lround(delay))};
}

OversamplingChoice ChooseAuto(int wholeSampleRate) {
  if (wholeSampleRate < 1) return WithLatency(0, 0, 1);
  const int total = kAutoMaxInternalRate / wholeSampleRate;
  int exponent = 0;
  while (exponent < kMaxAutoExponent && (2 << exponent) <= total) ++exponent;
  const int outer = std::min(exponent, kMaxOuterExponent);
  return WithLatency(outer, exponent - outer, std::max(total, 1));
}

}  // namespace

OversamplingChoice ChooseOversampling(int mode, int wholeSampleRate) {
  switch (mode) {
    case kOversamplingNone:
      return WithLatency(0, 0, 1);
    case kOversamplingGood:
      return WithLatency(4, 0, 16);
    case kOversamplingOptimal:
      return WithLatency(4, 1, 32);
    case kOversamplingInsane:
      return WithLatency(4, 4, 256);
    default:
      return ChooseAuto(wholeSampleRate);
  }
}

}  // namespace qt
