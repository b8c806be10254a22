/*
 * Oversamples each channel by 2^factorExponent with a cascade of half-band steps, calls the
 * callback at the raised rate, and brings the result back down. Each pass upsamples every channel
 * through all of its steps before the callback runs. It then downsamples through the same steps in
 * reverse order. Every channel keeps its own up and down filter states across calls.
 */
#include "tests/reference/ScalarOversampler.h"

#include <algorithm>
#include <array>
#include <span>

#include "dsp/HalfBandCoefficients.h"

namespace qt::reference {
namespace {

// Coefficient sets are in octave order, so step k always uses set k; there are sets for exponents
// up to 4.
const std::array<std::span<const double>, 4> kStepSets = {kHalfBandBaseTo2x, kHalfBand2xTo4x, kHalfBand4xTo8x,
                                                          kHalfBand8xTo16x};

}  // namespace

ScalarOversampler::ScalarOversampler(int factorExponent, int nChannels, int blockSize)
    : mExponent(factorExponent),
      mBlockSize(blockSize),
      mUpSteps(nChannels),
      mDownSteps(nChannels),
      mUpBuffers(nChannels),
      mDownBuffers(nChannels),
      mUpChunk(nChannels),
      mDownChunk(nChannels) {
  for (int c = 0; c < nChannels; ++c) {
    for (int step = 0; step < mExponent; ++step) {
      mUpSteps[c].emplace_back(kStepSets[step]);
      mDownSteps[c].emplace_back(kStepSets[step]);
      // Step k writes twice what it reads, blockSize·2^(k+1) samples: for a block of 16 and
      // exponent 3, the buffers hold 32, 64 and 128.
      mUpBuffers[c].emplace_back(static_cast<std::size_t>(blockSize) << (step + 1));
      mDownBuffers[c].emplace_back(static_cast<std::size_t>(blockSize) << (step + 1));
    }
  }
}

void ScalarOversampler::RunOversampled(double** inputs, double** outputs, int nFrames,
                                       OversamplerCallback callback) {
  for (int offset = 0; offset < nFrames; offset += mBlockSize) {
    // A 40-frame call with a block size of 16 runs as passes of 16, 16 and 8.
    RunPass(inputs, outputs, offset, std::min(mBlockSize, nFrames - offset), callback);
  }
}

void ScalarOversampler::RunPass(double** inputs, double** outputs, int offset, int n,
                                OversamplerCallback callback) {
  const int nChannels = static_cast<int>(mUpChunk.size());
  // With exponent 0 there is no filtering, and the callback works directly on the host's buffers
  // at the pass offset.
  if (mExponent == 0) {
    for (int c = 0; c < nChannels; ++c) {
      mUpChunk[c] = inputs[c] + offset;
      mDownChunk[c] = outputs[c] + offset;
    }
    callback(mUpChunk.data(), mDownChunk.data(), n);
    return;
  }

  for (int c = 0; c < nChannels; ++c) {
    const double* from = inputs[c] + offset;
    for (int step = 0; step < mExponent; ++step) {
      // Step k reads n·2^k samples, which is the whole output of the step before it.
      mUpSteps[c][step].Upsample(from, mUpBuffers[c][step].data(), n << step);
      from = mUpBuffers[c][step].data();
    }
  }
  const int top = mExponent - 1;
  // The top buffer holds n·2^E samples, handed to the callback in 2^E chunks of n, so the callback
  // never sees more than the pass length. With n 8 and E 2 there are four chunks, at 0, 8, 16 and
  // 24.
  for (int chunk = 0; chunk < (1 << mExponent); ++chunk) {
    for (int c = 0; c < nChannels; ++c) {
      mUpChunk[c] = mUpBuffers[c][top].data() + chunk * n;
      mDownChunk[c] = mDownBuffers[c][top].data() + chunk * n;
    }
    callback(mUpChunk.data(), mDownChunk.data(), n);
  }
  // Every channel's input has been read in the upsampling loop before any output is written here,
  // which lets inputs and outputs be the same arrays.
  for (int c = 0; c < nChannels; ++c) {
    for (int step = top; step >= 0; --step) {
      double* to = step > 0 ? mDownBuffers[c][step - 1].data() : outputs[c] + offset;
      // Step k halves n·2^(k+1) samples into the buffer below it; the last step writes into the
      // host output.
      mDownSteps[c][step].Downsample(mDownBuffers[c][step].data(), to, n << step);
    }
  }
}

}  // namespace qt::reference
