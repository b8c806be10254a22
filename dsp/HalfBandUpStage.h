#pragma once

#include <span>

#include "dsp/HalfBandSections.h"

namespace qt {

// Interpolation by 2 for one channel in one octave step of the oversampler: each input sample runs
// through both allpass paths and becomes two output samples, path 0's first.
class HalfBandUpStage {
 public:
  // Takes one of the coefficient sets of HalfBandCoefficients.h (12, 4, 3 or 2 values).
  explicit HalfBandUpStage(std::span<const double> coefficients) : mSections(coefficients) {}

  void ClearState() { mSections.ClearState(); }

  // Reads count samples and writes 2 x count; input and output must not overlap.
  void Upsample(const double* input, double* output, int count);

 private:
  HalfBandSections mSections;
};

}  // namespace qt
