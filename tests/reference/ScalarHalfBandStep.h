#pragma once

#include <span>
#include <vector>

namespace qt::reference {

// One octave step of the half-band filter for one channel in its plain scalar form: one sample and
// one allpass section at a time, path 0 on the even sections, path 1 on the odd ones. The reference
// the oversampler's vector kernels must match bit for bit.
class ScalarHalfBandStep {
 public:
  explicit ScalarHalfBandStep(std::span<const double> coefficients);

  // Reads count samples and writes 2 x count, path 0's output first.
  void Upsample(const double* input, double* output, int count);
  // Reads 2 x count samples and writes count: the later of each pair enters path 0.
  void Downsample(const double* input, double* output, int count);

 private:
  double RunPath(int path, double s);

  std::vector<double> mCoefficients;
  std::vector<double> mPrevInputs;
  std::vector<double> mPrevOutputs;
};

}  // namespace qt::reference
