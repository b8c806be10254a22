#include "dsp/HalfBandGroupDelay.h"

#include <algorithm>
#include <span>

#include "dsp/HalfBandCoefficients.h"

namespace qt {

namespace {

// At DC a section (a + z^-1) / (1 + a z^-1) delays by (1 - a) / (1 + a) samples of its own rate.
// The two paths interleave into one filter A0(z^2) + z^-1 A1(z^2) at the step's higher rate,
// delaying by the sum of both paths' delays plus half a sample there.
double StepDelay(std::span<const double> coefficients) {
  double delay = 0.5;
  for (const double a : coefficients) delay += (1.0 - a) / (1.0 + a);
  return delay;
}

}  // namespace

double HalfBandGroupDelay(int factorExponent) {
  const std::span<const double> steps[] = {kHalfBandBaseTo2x, kHalfBand2xTo4x, kHalfBand4xTo8x, kHalfBand8xTo16x};
  const int exponent = std::clamp(factorExponent, 0, 4);
  // The up and the down stage of step k each delay by StepDelay samples of rate 2^k. Every
  // decimator keeps the later sample of each pair, so an output sample is read R - 1 samples of
  // the full rate R after the input sample it is labelled with: (R - 1) / R base samples early.
  double delay = 0.0;
  double baseSamplesPerSample = 1.0;
  for (int k = 0; k < exponent; ++k) {
    baseSamplesPerSample *= 0.5;
    delay += 2.0 * StepDelay(steps[k]) * baseSamplesPerSample;
  }
  return delay - (1.0 - baseSamplesPerSample);
}

}  // namespace qt
