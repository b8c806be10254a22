#include "dsp/ChannelClipper.h"

#include <cmath>

namespace qt {
namespace {

// Cubic fit of log2(m) on [0.5, 1); all four are exact in single precision.
constexpr double kLog2FitC3 = 1.2314958572387695;
constexpr double kLog2FitC2 = 4.11852502822876;
constexpr double kLog2FitC1 = 6.021970272064209;
constexpr double kLog2FitC0 = 3.1339645385742188;
constexpr double kLog10Of2 = 0.3010299956639812;
constexpr double kLn10 = 2.302585092994046;

// Level in dB from frexp and the cubic: no logarithm call, error at most 0.008 dB.
double EstimateLevelDb(double x) {
  int exponent = 0;
  const double m = std::frexp(std::fabs(x), &exponent);
  const double p = ((kLog2FitC3 * m - kLog2FitC2) * m + kLog2FitC1) * m - kLog2FitC0;
  return ((exponent + p) * kLog10Of2) * 20;
}

}  // namespace

void ChannelClipper::SetRatio(double ratio) {
  mRatio.Store(ratio);
  mSlope.Store(1.0 - (1.0 / ratio));
}

void ChannelClipper::SetPositiveCeiling(double ceilingDb) {
  mPositiveCeiling.Store(ceilingDb);
  const double half = mPositiveKneeWidth.Load() * 0.5;
  mPositiveKneeLow.Store(ceilingDb - half);
  mPositiveKneeHigh.Store(half + ceilingDb);
}

void ChannelClipper::SetNegativeCeiling(double ceilingDb) {
  mNegativeCeiling.Store(ceilingDb);
  const double half = mNegativeKneeWidth.Load() * 0.5;
  mNegativeKneeLow.Store(ceilingDb - half);
  mNegativeKneeHigh.Store(half + ceilingDb);
}

void ChannelClipper::SetPositiveKneeWidth(double widthDb) {
  mPositiveKneeWidth.Store(widthDb);
  const double half = widthDb * 0.5;
  const double ceiling = mPositiveCeiling.Load();
  mPositiveKneeLow.Store(ceiling - half);
  mPositiveKneeHigh.Store(half + ceiling);
}

void ChannelClipper::SetNegativeKneeWidth(double widthDb) {
  mNegativeKneeWidth.Store(widthDb);
  const double half = widthDb * 0.5;
  const double ceiling = mNegativeCeiling.Load();
  mNegativeKneeLow.Store(ceiling - half);
  mNegativeKneeHigh.Store(half + ceiling);
}

ChannelClipper::Settings ChannelClipper::Snapshot() const {
  return Settings{
      {mPositiveCeiling.Load(), mPositiveKneeWidth.Load(), mPositiveKneeLow.Load(), mPositiveKneeHigh.Load()},
      {mNegativeCeiling.Load(), mNegativeKneeWidth.Load(), mNegativeKneeLow.Load(), mNegativeKneeHigh.Load()},
      mSlope.Load(),
  };
}

double ChannelClipper::GainFor(const Settings& settings, double x) {
  const Side& side = 0 > x ? settings.negative : settings.positive;
  const double level = EstimateLevelDb(x);

  double reductionDb = 0.0;
  if (side.kneeHigh > level && side.width > 0 && level > side.kneeLow) {
    reductionDb = (side.kneeLow - level) * ((((level - side.kneeLow) / side.width) * 0.5) * settings.slope);
  } else if (level > side.ceiling) {
    const double t = (side.ceiling - level) * settings.slope;
    reductionDb = t < 0 ? t : 0.0;  // a NaN t gives no reduction
  }
  return std::exp((reductionDb * kLn10) / 20);
}

double ChannelClipper::ComputeGain(double x) const { return GainFor(Snapshot(), x); }

void ChannelClipper::Process(double* samples, int count) {
  // One snapshot per call: a setter racing this call takes effect from the next chunk.
  const Settings settings = Snapshot();
  const double offset = mInputOffset.Load();
  double minimumGain = 1.0;
  for (int i = 0; i < count; ++i) {
    const double v = samples[i] - offset;
    const double gain = GainFor(settings, v);
    if (minimumGain > gain) minimumGain = gain;
    samples[i] = v * gain;
  }
  mMinimumGain.Store(minimumGain);
}

}  // namespace qt
