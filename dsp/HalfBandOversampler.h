#pragma once

#include <vector>

#include "dsp/HalfBandDownStage.h"
#include "dsp/HalfBandUpStage.h"
#include "dsp/OversamplerCallback.h"

namespace qt {

// Runs a processing callback on a block of channels at 1, 2, 4, 8 or 16 times the block's rate: every
// input channel is up-sampled in octave steps, the callback runs once per rate step on consecutive
// chunks of the block's length, and what it wrote is down-sampled into the outputs.
//
// B is the prepared block length: the last PrepareForBlockSize's size in block mode, 1 otherwise.
// RunOversampled never writes past a buffer, whatever it is given:
// - nFrames <= 0 does nothing; the callback is not called.
// - nFrames > B runs as consecutive passes of at most B frames (frame by frame with block mode off),
//   each one complete (up, callbacks, down), so the signal stays continuous and the callback never
//   sees more than B frames. At rate 1 those passes hand the callback the caller's channel pointers
//   advanced to the pass's first frame.
// - nInputs and nOutputs are clamped to 0 .. the counts given to the constructor.
// Factor exponents are clamped to 0 .. 4 and block sizes below 1 prepare for 1 frame.
// Inputs and outputs may be the same arrays: all up-sampling of a pass is done before its first
// callback and the outputs are written after its last.
//
// Nothing is locked: SetFactor and PrepareForBlockSize must not overlap a RunOversampled call, which
// allocates nothing.
class HalfBandOversampler {
 public:
  HalfBandOversampler(int factorExponent, bool blockMode, int nInputs, int nOutputs);
  HalfBandOversampler(const HalfBandOversampler&) = delete;  // the channel lists point into the buffers
  HalfBandOversampler& operator=(const HalfBandOversampler&) = delete;

  // A new exponent sets the rate and prepares for 512 frames, clearing every filter; the current one
  // changes nothing. A caller with another block size prepares for it afterwards.
  void SetFactor(int exponent);

  // Sizes the buffers for blocks of blockSize frames (block mode) or 1 frame, and clears every filter.
  void PrepareForBlockSize(int blockSize);

  void RunOversampled(double** inputs, double** outputs, int nFrames, int nInputs, int nOutputs,
                      OversamplerCallback callback);

 private:
  void SelectChannelsForRate();
  // One pass of n <= B frames starting offset frames into the caller's channels.
  void RunPass(double** inputs, double** outputs, int offset, int n, int nInputs, int nOutputs,
               OversamplerCallback callback);

  int mFactorExponent = 0;
  int mSelectedRate = 0;
  int mRate = 1;
  bool mBlockMode;
  int mNumInputs;
  int mNumOutputs;
  int mBlockFrames = 1;  // B

  std::vector<double> mUpBuffer16x;
  std::vector<double> mUpBuffer8x;
  std::vector<double> mUpBuffer4x;
  std::vector<double> mUpBuffer2x;
  std::vector<double> mDownBuffer16x;
  std::vector<double> mDownBuffer8x;
  std::vector<double> mDownBuffer4x;
  std::vector<double> mDownBuffer2x;

  std::vector<double*> mUpChannels16x;
  std::vector<double*> mUpChannels8x;
  std::vector<double*> mUpChannels4x;
  std::vector<double*> mUpChannels2x;
  std::vector<double*> mDownChannels16x;
  std::vector<double*> mDownChannels8x;
  std::vector<double*> mDownChannels4x;
  std::vector<double*> mDownChannels2x;

  std::vector<double*> mUpChunk;
  std::vector<double*> mDownChunk;

  std::vector<double*>* mUpChannelsAtRate = nullptr;
  std::vector<double*>* mDownChannelsAtRate = nullptr;

  std::vector<HalfBandUpStage> mUpStages2x;
  std::vector<HalfBandUpStage> mUpStages4x;
  std::vector<HalfBandUpStage> mUpStages8x;
  std::vector<HalfBandUpStage> mUpStages16x;
  std::vector<HalfBandDownStage> mDownStages2x;
  std::vector<HalfBandDownStage> mDownStages4x;
  std::vector<HalfBandDownStage> mDownStages8x;
  std::vector<HalfBandDownStage> mDownStages16x;
};

}  // namespace qt
