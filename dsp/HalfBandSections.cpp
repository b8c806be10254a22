#include "dsp/HalfBandSections.h"

#include <cmath>
#include <stdexcept>

namespace qt {

HalfBandSections::HalfBandSections(std::span<const double> coefficients)
    : mCount(static_cast<int>(coefficients.size())) {
  // The kernels exist for exactly the four octave steps' set sizes.
  if (mCount != 12 && mCount != 4 && mCount != 3 && mCount != 2) {
    throw std::invalid_argument("half-band stage needs 12, 4, 3 or 2 coefficients");
  }
  for (int k = 0; k < mCount; ++k) {
    const int lane = 4 * (k / 2) + k % 2;
    mCoefficients[lane] = coefficients[k];
    mCoefficients[lane + 2] = coefficients[k];
  }
}

int HalfBandSections::Step() const {
  switch (mCount) {
    case 12: return 0;
    case 4: return 1;
    case 3: return 2;
    default: return 3;
  }
}

void HalfBandSections::ClearState() {
  mPrevInputs.fill(0.0);
  mPrevOutputs.fill(0.0);
}

int HalfBandSections::BrokenChannels() const {
  // Per lane the sum of the magnitudes, which a NaN or an infinity makes NaN or infinite and a huge
  // value huge: four independent sums without a branch, as the check runs after every block.
  double sums[kLanes] = {};
  const int groups = (mCount + 1) / 2;
  for (int g = 0; g < groups; ++g) {
    for (int lane = 0; lane < kLanes; ++lane) {
      sums[lane] += std::fabs(mPrevOutputs[static_cast<std::size_t>(kLanes * g + lane)]);
    }
  }
  return (sums[0] + sums[1] < kBrokenMagnitude ? 0 : 1) | (sums[2] + sums[3] < kBrokenMagnitude ? 0 : 2);
}

void HalfBandSections::ClearChannel(int channel) {
  // Lanes 2c and 2c + 1 of every group are channel c's two paths.
  for (int g = 0; g < kMaxGroups; ++g) {
    for (const int lane : {kLanes * g + 2 * channel, kLanes * g + 2 * channel + 1}) {
      mPrevInputs[static_cast<std::size_t>(lane)] = 0.0;
      mPrevOutputs[static_cast<std::size_t>(lane)] = 0.0;
    }
  }
}

}  // namespace qt
