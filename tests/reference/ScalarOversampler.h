#pragma once

#include <vector>

#include "dsp/OversamplerCallback.h"
#include "tests/reference/ScalarHalfBandStep.h"

namespace qt::reference {

// HalfBandOversampler in its plain scalar form: each channel through its octave steps one after the
// other, a buffer per step, the callback on consecutive chunks of each pass. Blocks longer than the
// prepared size run as consecutive passes.
class ScalarOversampler {
 public:
  ScalarOversampler(int factorExponent, int nChannels, int blockSize);

  // In place is allowed: inputs and outputs may be the same arrays.
  void RunOversampled(double** inputs, double** outputs, int nFrames, OversamplerCallback callback);

 private:
  void RunPass(double** inputs, double** outputs, int offset, int n, OversamplerCallback callback);

  int mExponent;
  int mBlockSize;
  std::vector<std::vector<ScalarHalfBandStep>> mUpSteps;    // [channel][step]
  std::vector<std::vector<ScalarHalfBandStep>> mDownSteps;  // [channel][step]
  std::vector<std::vector<std::vector<double>>> mUpBuffers;    // [channel][step]: 2^(step+1) x block
  std::vector<std::vector<std::vector<double>>> mDownBuffers;  // [channel][step]
  std::vector<double*> mUpChunk;
  std::vector<double*> mDownChunk;
};

}  // namespace qt::reference
