#include "dsp/HalfBandDownStage.h"

#include "dsp/HalfBandKernels.h"

namespace qt {

void HalfBandDownStage::Downsample(const double* input, double* output, int count) {
  // One channel: the kernel runs channel 0's lanes on both halves and keeps only channel 0.
  DownsampleThroughSteps(&mSections, mSections.Step(), 1, input, input, output, output, count, false);
}

}  // namespace qt
