/*
 * Runs the scalar baseline block by block, working in place on inputs. It first records input
 * peaks, then runs the outer scalar oversampler. The outer callback runs the inner oversampler,
 * whose callback keeps a dry copy and clips at the full rate. Last, it copies the result to
 * outputs and records output peaks.
 */
#include "bench/ScalarEffectChain.h"

#include <algorithm>
#include <cmath>

#include "tests/reference/ScalarClipper.h"

namespace qt::bench {
namespace {

constexpr double kUnityGain = 1.0;
// Passed as the clipper's input offset; 1e-10 is also ChannelClipper's initial mInputOffset.
constexpr double kInputOffset = 1e-10;

// Keeps the signed sample of largest magnitude. For example, 0.3 then -0.5 leaves peak at -0.5,
// and a tie keeps the earlier sample.
void ScaleAndRaisePeak(double* samples, int n, double gain, double& peak) {
  for (int i = 0; i < n; ++i) {
    samples[i] *= gain;
    if (std::fabs(samples[i]) > std::fabs(peak)) peak = samples[i];
  }
}

}  // namespace

ScalarEffectChain::ScalarEffectChain(const OversamplingChoice& choice, const ClipperSettings& settings,
                                     int blockSize)
    : mOuter(choice.outerExponent, kChannels, blockSize),
      mInner(choice.innerExponent, kChannels, blockSize),
      mSettings(settings) {
  for (std::vector<double>& dry : mDryBuffers) dry.assign(static_cast<std::size_t>(blockSize), 0.0);
}

void ScalarEffectChain::Process(double** inputs, double** outputs, int nFrames) {
  for (int c = 0; c < kChannels; ++c) ScaleAndRaisePeak(inputs[c], nFrames, kUnityGain, mInputPeaks[c]);
  mOuter.RunOversampled(inputs, inputs, nFrames, [this](double** in, double** out, int n) {
    mInner.RunOversampled(in, in, n, [this](double** i, double** o, int m) { ProcessFullRate(i, o, m); });
    // The inner result sits in in, so the outer callback copies it to its out buffers.
    for (int c = 0; c < kChannels; ++c) std::copy(in[c], in[c] + n, out[c]);
  });
  for (int c = 0; c < kChannels; ++c) {
    std::copy(inputs[c], inputs[c] + nFrames, outputs[c]);
    ScaleAndRaisePeak(outputs[c], nFrames, kUnityGain, mOutputPeaks[c]);
  }
}

void ScalarEffectChain::ProcessFullRate(double** inputs, double** outputs, int nFrames) {
  for (int c = 0; c < kChannels; ++c) {
    std::copy(inputs[c], inputs[c] + nFrames, mDryBuffers[c].begin());
    // Clips each channel in place with the stored settings and the fixed offset.
    reference::ScalarClipSamples(mSettings, kInputOffset, inputs[c], nFrames);
    std::copy(inputs[c], inputs[c] + nFrames, outputs[c]);
  }
}

}  // namespace qt::bench
