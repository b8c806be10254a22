#pragma once

#include <span>

#include "dsp/HalfBandSections.h"

namespace qt {

// Decimation by 2 for one channel in one octave step of the oversampler: of each input pair the later
// sample runs through path 0 and the earlier through path 1, and the output is their mean.
class HalfBandDownStage {
 public:
  // Takes one of the coefficient sets of HalfBandCoefficients.h (12, 4, 3 or 2 values).
  explicit HalfBandDownStage(std::span<const double> coefficients) : mSections(coefficients) {}

  void ClearState() { mSections.ClearState(); }

  // Reads 2 x count samples and writes count; input and output must not overlap.
  void Downsample(const double* input, double* output, int count);

 private:
  HalfBandSections mSections;
};

}  // namespace qt
