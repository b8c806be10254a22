#include "dsp/HalfBandSections.h"

#include <algorithm>
#include <stdexcept>

namespace qt {

HalfBandSections::HalfBandSections(std::span<const double> coefficients)
    : mCount(static_cast<int>(coefficients.size())) {
  // The stages have kernels for exactly the four octave steps' set sizes.
  if (mCount != 12 && mCount != 4 && mCount != 3 && mCount != 2) {
    throw std::invalid_argument("half-band stage needs 12, 4, 3 or 2 coefficients");
  }
  std::copy(coefficients.begin(), coefficients.end(), mCoefficients.begin());
}

void HalfBandSections::ClearState() {
  mPrevInputs.fill(0.0);
  mPrevOutputs.fill(0.0);
}

}  // namespace qt
