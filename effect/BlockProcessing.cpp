#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "effect/PeakHold.h"
#include "effect/QuorvaTrelix.h"
#include "effect/VersionProfile.h"

namespace qt {

namespace {

void CopyChannel(const double* from, double* to, int nFrames) {
  if (from != to) std::memmove(to, from, static_cast<std::size_t>(nFrames) * sizeof(double));
}

// Applies the gain to each channel in place and keeps, per channel, the signed sample of largest
// magnitude after it (PeakHold.h).
void ScaleAndRaisePeaks(double* const* channels, int nChannels, int nFrames, double gain,
                        RelaxedAtomic<double>* peaks) {
  for (int c = 0; c < nChannels; ++c) {
    double peak = peaks[c].Load();
    if (ScaleAndRaisePeak(channels[c], nFrames, gain, peak)) peaks[c].Store(peak);
  }
}

}  // namespace

void QuorvaTrelix::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  const bool begun = std::exchange(mBlockBegun, false);
  const int nChannels = std::min(CountConnectedInputs(), kMaxChannels);
  if (nChannels <= 0 || (nFrames <= 0 && kVersionProfile.emptyBlocksEndEarly)) return;
  mNumChannels.Store(nChannels);

  // Begun by the framework, the block was reconfigured before its bypassed audio was delayed; a
  // change asked for since then waits for the next block.
  if (!begun) ReconfigureIfAsked();

  // Bypassed, the filters keep running on the input (without the clipper), so that leaving bypass
  // continues from the current signal; the output is the input delayed by the reported latency.
  mBypassThisBlock = mBypass.Load();
  if (nFrames <= 0) {
    // An empty block passes the oversamplers without a sample; all that remains of it is each
    // clipper's pass over no samples, which puts its minimum gain back to 1.
    if (!mBypassThisBlock) ProcessFullRate(inputs, outputs, 0);
    return;
  }
  if (mBypassThisBlock) {
    const double gain = mInputGain.Load();
    for (int c = 0; c < nChannels; ++c) {
      for (int i = 0; i < nFrames; ++i) inputs[c][i] *= gain;
    }
  } else {
    ScaleAndRaisePeaks(inputs, nChannels, nFrames, mInputGain.Load(), mInputPeaks);
  }

  // Every buffer holds one prepared block: a longer block than the host announced runs in segments of
  // that size, continuing the filters from segment to segment.
  const int segmentSize = std::max(1, mCachedBlockSize);
  const auto outerRate = [this](double** in, double** out, int n) { ProcessOuterRate(in, out, n); };
  for (int offset = 0; offset < nFrames; offset += segmentSize) {
    const int n = std::min(segmentSize, nFrames - offset);
    double* segment[kMaxChannels] = {};
    for (int c = 0; c < nChannels; ++c) segment[c] = inputs[c] + offset;
    mOuterOversampler.RunOversampled(segment, segment, n, nChannels, nChannels, outerRate);
  }
  RestartBrokenChannels();

  if (mBypassThisBlock) {
    WriteDelayedInputs(outputs, nChannels, nFrames);
    return;
  }
  for (int c = 0; c < nChannels; ++c) CopyChannel(inputs[c], outputs[c], nFrames);
  ScaleAndRaisePeaks(outputs, nChannels, nFrames, mOutputGain.Load(), mOutputPeaks);
}

// A NaN or an infinity from the host, or an overflow, would stay in the recursive filters for good: a
// channel whose filters hold one starts again from silence at the next block, while the other channel
// keeps its signal. The block it arrived in is the only one it reaches.
void QuorvaTrelix::RestartBrokenChannels() {
  const int broken = mOuterOversampler.BrokenChannels() | mInnerOversampler.BrokenChannels();
  if (broken == 0) return;
  for (int c = 0; c < kMaxChannels; ++c) {
    if ((broken & (1 << c)) == 0) continue;
    mOuterOversampler.ClearChannel(c);
    mInnerOversampler.ClearChannel(c);
  }
}

void QuorvaTrelix::ProcessOuterRate(double** inputs, double** outputs, int nFrames) {
  const int nChannels = mNumChannels.Load();
  const auto fullRate = [this](double** in, double** out, int n) { ProcessFullRate(in, out, n); };
  mInnerOversampler.RunOversampled(inputs, inputs, nFrames, nChannels, nChannels, fullRate);
  for (int c = 0; c < nChannels; ++c) CopyChannel(inputs[c], outputs[c], nFrames);
}

void QuorvaTrelix::ProcessFullRate(double** inputs, double** outputs, int nFrames) {
  const int nChannels = mNumChannels.Load();
  if (mBypassThisBlock) {
    for (int c = 0; c < nChannels; ++c) CopyChannel(inputs[c], outputs[c], nFrames);
    return;
  }
  for (int c = 0; c < nChannels; ++c) {
    std::copy_n(inputs[c], nFrames, mDryBuffers[static_cast<std::size_t>(c)].data());
    mClippers[c].Process(inputs[c], nFrames);
  }
  if (mDelta.Load()) {
    for (int c = 0; c < nChannels; ++c) {
      const double* dry = mDryBuffers[static_cast<std::size_t>(c)].data();
      for (int i = 0; i < nFrames; ++i) inputs[c][i] -= dry[i];
    }
  }
  for (int c = 0; c < nChannels; ++c) CopyChannel(inputs[c], outputs[c], nFrames);
}

}  // namespace qt
