#pragma once

#include <array>
#include <span>

namespace qt::reference {

// One octave step of the half-band filter for one channel in its plain scalar form: one sample and
// one allpass section at a time, path 0 on the even sections, path 1 on the odd ones, the state in
// locals for the length of a call. The reference the oversampler's vector kernels must match bit for
// bit, and the baseline the benchmarks measure them against.
class ScalarHalfBandStep {
 public:
  // Takes a coefficient set of 12, 4, 3 or 2 values.
  explicit ScalarHalfBandStep(std::span<const double> coefficients);

  // Reads count samples and writes 2 x count, path 0's output first.
  void Upsample(const double* input, double* output, int count);
  // Reads 2 x count samples and writes count: the later of each pair enters path 0.
  void Downsample(const double* input, double* output, int count);

 private:
  template <int N, bool Up>
  void Run(const double* input, double* output, int count);

  std::array<double, 12> mCoefficients{};
  std::array<double, 12> mPrevInputs{};
  std::array<double, 12> mPrevOutputs{};
  int mCount;
};

}  // namespace qt::reference
