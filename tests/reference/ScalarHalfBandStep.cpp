#include "tests/reference/ScalarHalfBandStep.h"

namespace qt::reference {

ScalarHalfBandStep::ScalarHalfBandStep(std::span<const double> coefficients)
    : mCoefficients(coefficients.begin(), coefficients.end()),
      mPrevInputs(coefficients.size(), 0.0),
      mPrevOutputs(coefficients.size(), 0.0) {}

double ScalarHalfBandStep::RunPath(int path, double s) {
  for (std::size_t k = static_cast<std::size_t>(path); k < mCoefficients.size(); k += 2) {
    const double t = (s - mPrevOutputs[k]) * mCoefficients[k] + mPrevInputs[k];
    mPrevInputs[k] = s;
    mPrevOutputs[k] = t;
    s = t;
  }
  return s;
}

void ScalarHalfBandStep::Upsample(const double* input, double* output, int count) {
  for (int j = 0; j < count; ++j) {
    output[2 * j] = RunPath(0, input[j]);
    output[2 * j + 1] = RunPath(1, input[j]);
  }
}

void ScalarHalfBandStep::Downsample(const double* input, double* output, int count) {
  for (int j = 0; j < count; ++j) {
    const double path0 = RunPath(0, input[2 * j + 1]);
    const double path1 = RunPath(1, input[2 * j]);
    output[j] = (path1 + path0) * 0.5;
  }
}

}  // namespace qt::reference
