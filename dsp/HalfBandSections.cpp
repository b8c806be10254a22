#include "dsp/HalfBandSections.h"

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

}  // namespace qt
