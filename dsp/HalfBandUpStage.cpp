#include "dsp/HalfBandUpStage.h"

#include "dsp/HalfBandKernels.h"

namespace qt {

void HalfBandUpStage::Upsample(const double* input, double* output, int count) {
  // One channel: the kernel runs channel 0's lanes on both halves and keeps only channel 0.
  UpsampleThroughSteps(&mSections, mSections.Step(), 1, input, input, output, output, count, false);
}

}  // namespace qt
