#include "dsp/ChannelClipper.h"

#include "dsp/ClipGainKernels.h"

namespace qt {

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

ClipperSettings ChannelClipper::Snapshot() const {
  return ClipperSettings{
      {mPositiveCeiling.Load(), mPositiveKneeWidth.Load(), mPositiveKneeLow.Load(), mPositiveKneeHigh.Load()},
      {mNegativeCeiling.Load(), mNegativeKneeWidth.Load(), mNegativeKneeLow.Load(), mNegativeKneeHigh.Load()},
      mSlope.Load(),
  };
}

double ChannelClipper::ComputeGain(double x) const {
  double gain = 1.0;
  ComputeClipGains(Snapshot(), &x, &gain, 1);
  return gain;
}

void ChannelClipper::Process(double* samples, int count) {
  // One snapshot per call: a setter racing this call takes effect from the next chunk.
  mMinimumGain.Store(ClipSamples(Snapshot(), mInputOffset.Load(), samples, count));
}

}  // namespace qt
