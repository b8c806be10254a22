#pragma once

#include <array>
#include <vector>

#include "dsp/HalfBandSections.h"
#include "dsp/OversamplerCallback.h"

namespace qt {

// Runs a processing callback on a block of channels at 1, 2, 4, 8 or 16 times the block's rate: every
// input channel is up-sampled in octave steps, the callback runs once per rate step on consecutive
// chunks of the block's length, and what it wrote is down-sampled into the outputs. The octave steps
// of a pair of channels run as one cascade (HalfBandKernels.h), so only the highest rate has buffers.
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

  // A new exponent sets the rate and clears every filter; the current one changes nothing. Never
  // allocates: the buffers always have room for the highest rate at the prepared block length.
  void SetFactor(int exponent);

  // Sizes the buffers for blocks of blockSize frames (block mode) or 1 frame at the highest rate,
  // writing every sample so that no page is first touched while processing, and clears every filter.
  // The same size again keeps the buffers. When memory cannot be had it throws std::bad_alloc and
  // leaves the oversampler as it was.
  void PrepareForBlockSize(int blockSize);

  void RunOversampled(double** inputs, double** outputs, int nFrames, int nInputs, int nOutputs,
                      OversamplerCallback callback);

  // Bit c set when a filter of channel c holds the trace of a NaN, an infinity or an overflow
  // (HalfBandSections::BrokenChannels), which it would keep for good. Reads only the octave steps of
  // the current rate; allocates nothing.
  int BrokenChannels() const;
  // Every filter of channel c (input and output side) back to silence; other channels keep theirs.
  void ClearChannel(int channel);

 private:
  // The four octave steps' sections of one pair of channels: channels 2p and 2p + 1 share pair p.
  using StepChain = std::array<HalfBandSections, 4>;

  // Points each channel at its region of F x B samples for the current rate F.
  void LayOutChannels();
  void ClearFilters();
  // One pass of n <= B frames starting offset frames into the caller's channels.
  void RunPass(double** inputs, double** outputs, int offset, int n, int nInputs, int nOutputs,
               OversamplerCallback callback);

  int mFactorExponent = 0;
  int mRate = 1;
  bool mBlockMode;
  int mNumInputs;
  int mNumOutputs;
  int mBlockFrames = 0;  // B

  std::vector<double> mUpBuffer;    // 16 x B samples per input channel
  std::vector<double> mDownBuffer;  // 16 x B samples per output channel
  std::vector<double*> mUpChannels;
  std::vector<double*> mDownChannels;
  std::vector<double*> mUpChunk;
  std::vector<double*> mDownChunk;

  std::vector<StepChain> mUpSteps;
  std::vector<StepChain> mDownSteps;
};

}  // namespace qt
