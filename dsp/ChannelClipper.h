#pragma once

#include "dsp/ClipperSettings.h"
#include "dsp/RelaxedAtomic.h"

namespace qt {

// Two-sided soft-knee gain computer for one channel: a compressor with a very high ratio, with its
// own ceiling and knee width for samples at or above zero and for samples below zero.
//
// Setters may run on any thread while Process runs on the audio thread and ComputeGain or
// GetMinimumGain on the editor thread; every field is a relaxed atomic read and written whole.
// No setter validates or clamps. The knee edges are derived from a side's ceiling and width each time
// the settings are read, so that they are always those of the last ceiling and width, whichever
// threads set them.
class ChannelClipper {
 public:
  ChannelClipper() = default;

  void SetRatio(double ratio);
  void SetPositiveCeiling(double ceilingDb);
  void SetNegativeCeiling(double ceilingDb);
  void SetPositiveKneeWidth(double widthDb);
  void SetNegativeKneeWidth(double widthDb);

  // Linear gain for one sample, the one Process would apply to it. Only x < 0 takes the negative
  // side; +0, -0 and NaN take the positive.
  double ComputeGain(double x) const;

  // Subtracts the input offset from each sample (not added back), applies the gain in place and
  // records the smallest gain applied, 1.0 for an empty call.
  void Process(double* samples, int count);

  double GetMinimumGain() const { return mMinimumGain.Load(); }

  // The settings the gain computation reads, each field loaded once: knee low = ceiling - width x 0.5,
  // knee high = width x 0.5 + ceiling.
  ClipperSettings Snapshot() const;
  double GetInputOffset() const { return mInputOffset.Load(); }

 private:
  RelaxedAtomic<double> mPositiveCeiling{0.0};
  RelaxedAtomic<double> mNegativeCeiling{0.0};
  RelaxedAtomic<double> mPositiveKneeWidth{6.0};
  RelaxedAtomic<double> mNegativeKneeWidth{6.0};
  RelaxedAtomic<double> mRatio{1.0};
  // Starts at 1, not at the 0 the initial ratio would give; SetRatio makes it 1 - 1/ratio.
  RelaxedAtomic<double> mSlope{1.0};
  RelaxedAtomic<double> mMinimumGain{1.0};
  RelaxedAtomic<double> mInputOffset{1e-10};
};

}  // namespace qt
