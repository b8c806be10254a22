/*
 * Computes the clipper's gain one sample at a time. The level in dB is estimated from the sample's
 * binary exponent plus a cubic in its mantissa. A reduction in dB is then taken from the knee or
 * the ceiling of the side matching the sample's sign, and turned back into a linear factor.
 */
#include "tests/reference/ScalarClipper.h"

#include <cmath>

#include "dsp/ClipGainConstants.h"

namespace qt::reference {
namespace {

double EstimateLevelDb(double x) {
  int exponent = 0;
  const double m = std::frexp(std::fabs(x), &exponent);
  // frexp leaves m in [0.5, 1) with |x| = m·2^exponent, so the cubic fits log2 m. Multiplying by
  // log10 2 and by 20 turns the sum into 20·log10|x|.
  const double p = ((kLog2FitC3 * m - kLog2FitC2) * m + kLog2FitC1) * m - kLog2FitC0;
  return ((exponent + p) * kLog10Of2) * 20;
}

}  // namespace

double ScalarClipGain(const ClipperSettings& settings, double x) {
  const ClipperSide& side = 0 > x ? settings.negative : settings.positive;
  const double level = EstimateLevelDb(x);

  double reductionDb = 0.0;
  if (side.kneeHigh > level && side.width > 0 && level > side.kneeLow) {
    // A quadratic knee, -slope·(level - kneeLow)²/(2·width): with kneeLow -6, width 6, slope 1 and
    // level -3, the reduction is -0.75 dB.
    reductionDb = (side.kneeLow - level) * ((((level - side.kneeLow) / side.width) * 0.5) * settings.slope);
  } else if (level > side.ceiling) {
    const double t = (side.ceiling - level) * settings.slope;
    reductionDb = t < 0 ? t : 0.0;
  }
  // This is 10^(reduction/20): 0 dB gives 1.0 and -6 dB gives about 0.5.
  return std::exp((reductionDb * kLn10) / 20);
}

double ScalarClipSamples(const ClipperSettings& settings, double inputOffset, double* samples, int count) {
  double minimumGain = 1.0;
  for (int i = 0; i < count; ++i) {
    // The offset is removed before the gain and is not added back.
    const double v = samples[i] - inputOffset;
    const double gain = ScalarClipGain(settings, v);
    if (minimumGain > gain) minimumGain = gain;
    samples[i] = v * gain;
  }
  return minimumGain;
}

}  // namespace qt::reference
