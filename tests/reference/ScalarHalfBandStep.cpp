/*
 * Runs one octave of the half-band filter as two chains of first-order allpass sections. The
 * previous input and output of each section are copied into locals for a call and stored back at
 * its end, so consecutive calls continue one signal. Upsampling sends each input through both
 * chains and interleaves their results. Downsampling splits each input pair between the chains and
 * averages them.
 */
#include "tests/reference/ScalarHalfBandStep.h"

#include <algorithm>

namespace qt::reference {

ScalarHalfBandStep::ScalarHalfBandStep(std::span<const double> coefficients)
    : mCount(static_cast<int>(coefficients.size())) {
  // Only the first mCount entries are used; the rest stay zero.
  std::copy(coefficients.begin(), coefficients.end(), mCoefficients.begin());
}

template <int N, bool Up>
void ScalarHalfBandStep::Run(const double* input, double* output, int count) {
  double a[N];
  double x[N];
  double y[N];
  for (int k = 0; k < N; ++k) {
    a[k] = mCoefficients[k];
    x[k] = mPrevInputs[k];
    y[k] = mPrevOutputs[k];
  }
  // Path p's sections are p, p + 2, ...
  const auto runPath = [&](int path, double s) {
#pragma GCC unroll 12
    for (int k = path; k < N; k += 2) {
      // One allpass section: output = a·(input - previous output) + previous input. Its output is
      // the input of the path's next section.
      const double t = (s - y[k]) * a[k] + x[k];
      x[k] = s;
      y[k] = t;
      s = t;
    }
    return s;
  };
  for (int j = 0; j < count; ++j) {
    if constexpr (Up) {
      output[2 * j] = runPath(0, input[j]);
      output[2 * j + 1] = runPath(1, input[j]);
    } else {
      const double path0 = runPath(0, input[2 * j + 1]);
      const double path1 = runPath(1, input[2 * j]);
      // Averaging the two paths halves the rate, turning two input samples into one output.
      output[j] = (path1 + path0) * 0.5;
    }
  }
  for (int k = 0; k < N; ++k) {
    mPrevInputs[k] = x[k];
    mPrevOutputs[k] = y[k];
  }
}

void ScalarHalfBandStep::Upsample(const double* input, double* output, int count) {
  switch (mCount) {
    case 12: return Run<12, true>(input, output, count);
    case 4: return Run<4, true>(input, output, count);
    case 3: return Run<3, true>(input, output, count);
    // Any count other than 12, 4 or 3 runs as two sections.
    default: return Run<2, true>(input, output, count);
  }
}

void ScalarHalfBandStep::Downsample(const double* input, double* output, int count) {
  switch (mCount) {
    case 12: return Run<12, false>(input, output, count);
    case 4: return Run<4, false>(input, output, count);
    case 3: return Run<3, false>(input, output, count);
    default: return Run<2, false>(input, output, count);
  }
}

}  // namespace qt::reference
