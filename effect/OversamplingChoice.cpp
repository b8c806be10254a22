#include "effect/OversamplingChoice.h"

#include <algorithm>

#include "effect/ParamIndex.h"

namespace qt {

namespace {

// "Auto" keeps the clipper's rate at or below this.
constexpr int kAutoMaxInternalRate = 1536000;
constexpr int kMaxOuterExponent = 4;  // 16x
constexpr int kMaxAutoExponent = 5;   // 32x: 16x outside, 2x inside

constexpr OversamplingChoice kNone{0, 0, 1, 0};
constexpr OversamplingChoice kGood{4, 0, 16, 5};
constexpr OversamplingChoice kOptimal{4, 1, 32, 10};
constexpr OversamplingChoice kInsane{4, 4, 256, 10};

OversamplingChoice ChooseAuto(int wholeSampleRate) {
  if (wholeSampleRate < 1) return kNone;
  const int total = kAutoMaxInternalRate / wholeSampleRate;
  int exponent = 0;
  while (exponent < kMaxAutoExponent && (2 << exponent) <= total) ++exponent;
  const int outer = std::min(exponent, kMaxOuterExponent);
  return {outer, exponent - outer, std::max(total, 1), 0};
}

}  // namespace

OversamplingChoice ChooseOversampling(int mode, int wholeSampleRate) {
  switch (mode) {
    case kOversamplingNone:
      return kNone;
    case kOversamplingGood:
      return kGood;
    case kOversamplingOptimal:
      return kOptimal;
    case kOversamplingInsane:
      return kInsane;
    default:
      return ChooseAuto(wholeSampleRate);
  }
}

}  // namespace qt
