#pragma once

#include <vector>

#include "dsp/ClipperSettings.h"
#include "effect/OversamplingChoice.h"
#include "tests/reference/ScalarOversampler.h"

namespace qt::bench {

// The effect's block processing at unity gains in its plain scalar form, one channel and one sample
// at a time: input gain and peaks, the two oversamplers nested, a dry copy and the clipper per
// channel at the full rate, output gain and peaks. The baseline the effect's speed is measured
// against; it gives the effect's output up to the clipper's last-bit differences.
class ScalarEffectChain {
 public:
  static constexpr int kChannels = 2;

  ScalarEffectChain(const OversamplingChoice& choice, const ClipperSettings& settings, int blockSize);

  // Processes inputs in place and copies them to outputs, as the effect does.
  void Process(double** inputs, double** outputs, int nFrames);

 private:
  void ProcessFullRate(double** inputs, double** outputs, int nFrames);

  reference::ScalarOversampler mOuter;
  reference::ScalarOversampler mInner;
  ClipperSettings mSettings;
  std::vector<double> mDryBuffers[kChannels];
  double mInputPeaks[kChannels] = {};
  double mOutputPeaks[kChannels] = {};
};

}  // namespace qt::bench
