#include "dsp/ChannelClipper.h"

#include "dsp/ClipGainKernels.h"

namespace qt {
namespace {

// One side with its knee edges, from the ceiling and width read together.
ClipperSide SideOf(double ceiling, double width) {
  const double half = width * 0.5;
  return ClipperSide{ceiling, width, ceiling - half, half + ceiling};
}

}  // namespace

void ChannelClipper::SetRatio(double ratio) {
  mRatio.Store(ratio);
  mSlope.Store(1.0 - (1.0 / ratio));
}

void ChannelClipper::SetPositiveCeiling(double ceilingDb) { mPositiveCeiling.Store(ceilingDb); }

void ChannelClipper::SetNegativeCeiling(double ceilingDb) { mNegativeCeiling.Store(ceilingDb); }

void ChannelClipper::SetPositiveKneeWidth(double widthDb) { mPositiveKneeWidth.Store(widthDb); }

void ChannelClipper::SetNegativeKneeWidth(double widthDb) { mNegativeKneeWidth.Store(widthDb); }

ClipperSettings ChannelClipper::Snapshot() const {
  return ClipperSettings{
      SideOf(mPositiveCeiling.Load(), mPositiveKneeWidth.Load()),
      SideOf(mNegativeCeiling.Load(), mNegativeKneeWidth.Load()),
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
