/*
 * Runs a callback at 2^k times the base rate for any number of channels. Each pass upsamples input
 * pairs through the first k half-band steps into a shared buffer, hands the callback that buffer
 * in rate-many chunks, then decimates the callback's output back through separate down steps.
 * Filter state lives in one four-step chain per channel pair and direction. SetFactor and
 * PrepareForBlockSize both re-point the channel slices and clear every filter, so either call
 * restarts the filters.
 */
#include "dsp/HalfBandOversampler.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "dsp/HalfBandCoefficients.h"
#include "dsp/HalfBandKernels.h"

namespace qt {
namespace {

constexpr int kMaxFactorExponent = 4;
constexpr int kMaxRate = 16;
constexpr int kDefaultBlockSize = 512;
// Keeps every sample count of a pass (up to 16 x B) within an int.
constexpr int kMaxBlockFrames = INT_MAX / kMaxRate;

// A buffer of exactly size zeros to replace one of another size, or none when the size is the same:
// allocating and writing it here keeps both out of the processing.
std::vector<double> Replacement(const std::vector<double>& buffer, std::size_t size) {
  return buffer.size() == size ? std::vector<double>() : std::vector<double>(size, 0.0);
}

}  // namespace

HalfBandOversampler::HalfBandOversampler(int factorExponent, bool blockMode, int nInputs, int nOutputs)
    : mBlockMode(blockMode),
      mNumInputs(std::max(nInputs, 0)),
      mNumOutputs(std::max(nOutputs, 0)),
      mUpChannels(mNumInputs),
      mDownChannels(mNumOutputs),
      mUpChunk(mNumInputs),
      mDownChunk(mNumOutputs) {
  // Each channel pair gets all four steps whatever the factor, so SetFactor only changes how many
  // of them run.
  const auto chain = [] {
    return StepChain{HalfBandSections(kHalfBandBaseTo2x), HalfBandSections(kHalfBand2xTo4x),
                     HalfBandSections(kHalfBand4xTo8x), HalfBandSections(kHalfBand8xTo16x)};
  };
  for (int pair = 0; pair < (mNumInputs + 1) / 2; ++pair) mUpSteps.push_back(chain());
  for (int pair = 0; pair < (mNumOutputs + 1) / 2; ++pair) mDownSteps.push_back(chain());
  SetFactor(factorExponent);
  PrepareForBlockSize(kDefaultBlockSize);
}

void HalfBandOversampler::SetFactor(int exponent) {
  exponent = std::clamp(exponent, 0, kMaxFactorExponent);
  // An unchanged exponent keeps the filter state; any change clears it, since the channel slices
  // move.
  if (exponent == mFactorExponent) return;
  mFactorExponent = exponent;
  mRate = 1 << exponent;
  LayOutChannels();
  ClearFilters();
}

void HalfBandOversampler::PrepareForBlockSize(int blockSize) {
  // Outside block mode each pass is one frame. Sizing by kMaxRate rather than mRate lets SetFactor
  // change the rate without reallocating: 512 frames and two inputs give mUpBuffer 16 x 512 x 2 =
  // 16384 doubles.
  const int frames = mBlockMode ? std::clamp(blockSize, 1, kMaxBlockFrames) : 1;
  const auto region = static_cast<std::size_t>(kMaxRate) * static_cast<std::size_t>(frames);
  const std::size_t upSize = region * static_cast<std::size_t>(mNumInputs);
  const std::size_t downSize = region * static_cast<std::size_t>(mNumOutputs);
  // Both buffers are made before either is replaced: without the memory, nothing changes.
  std::vector<double> up = Replacement(mUpBuffer, upSize);
  std::vector<double> down = Replacement(mDownBuffer, downSize);
  if (mUpBuffer.size() != upSize) mUpBuffer.swap(up);
  if (mDownBuffer.size() != downSize) mDownBuffer.swap(down);
  mBlockFrames = frames;
  LayOutChannels();
  ClearFilters();
}

void HalfBandOversampler::LayOutChannels() {
  // Channels are packed at the current rate: at rate 4 and 512 frames, channel 1 starts 2048
  // doubles in.
  const auto region = static_cast<std::size_t>(mRate) * static_cast<std::size_t>(mBlockFrames);
  for (int c = 0; c < mNumInputs; ++c) mUpChannels[c] = mUpBuffer.data() + region * static_cast<std::size_t>(c);
  for (int c = 0; c < mNumOutputs; ++c) {
    mDownChannels[c] = mDownBuffer.data() + region * static_cast<std::size_t>(c);
  }
}

void HalfBandOversampler::ClearFilters() {
  for (auto* chains : {&mUpSteps, &mDownSteps}) {
    for (StepChain& chain : *chains) {
      for (HalfBandSections& step : chain) step.ClearState();
    }
  }
}

int HalfBandOversampler::BrokenChannels() const {
  if (mFactorExponent == 0) return 0;  // no filter runs at rate 1
  int broken = 0;
  for (const auto* chains : {&mUpSteps, &mDownSteps}) {
    for (std::size_t pair = 0; pair < chains->size(); ++pair) {
      const StepChain& chain = (*chains)[pair];
      int pairBroken = 0;
      // Only the steps the current factor runs are checked.
      for (int step = 0; step < mFactorExponent; ++step) {
        pairBroken |= chain[static_cast<std::size_t>(step)].BrokenChannels();
      }
      // Each pair's result moves up two bits per pair, with up and down chains ORed together.
      broken |= pairBroken << (2 * pair);
    }
  }
  return broken;
}

void HalfBandOversampler::ClearChannel(int channel) {
  if (channel < 0) return;
  // Channel 5 is channel 1 of pair 2; a direction with no chain for that pair is skipped.
  const auto pair = static_cast<std::size_t>(channel / 2);
  for (auto* chains : {&mUpSteps, &mDownSteps}) {
    if (pair >= chains->size()) continue;
    for (HalfBandSections& step : (*chains)[pair]) step.ClearChannel(channel % 2);
  }
}

void HalfBandOversampler::RunOversampled(double** inputs, double** outputs, int nFrames, int nInputs,
                                         int nOutputs, OversamplerCallback callback) {
  if (nFrames <= 0) return;
  nInputs = std::clamp(nInputs, 0, mNumInputs);
  nOutputs = std::clamp(nOutputs, 0, mNumOutputs);

  int offset = 0;
  // Passes of at most mBlockFrames, the remainder last: 1100 frames with blocks of 512 run as 512,
  // 512 and 76. The last pass always runs, since nFrames is positive.
  while (nFrames - offset > mBlockFrames) {
    RunPass(inputs, outputs, offset, mBlockFrames, nInputs, nOutputs, callback);
    offset += mBlockFrames;
  }
  RunPass(inputs, outputs, offset, nFrames - offset, nInputs, nOutputs, callback);
}

void HalfBandOversampler::RunPass(double** inputs, double** outputs, int offset, int n, int nInputs,
                                  int nOutputs, OversamplerCallback callback) {
  if (mRate == 1) {
    // At rate 1 no filter runs; the callback gets the caller's arrays directly or, past the first
    // pass, pointers moved by offset.
    if (offset == 0) {
      callback(inputs, outputs, n);
      return;
    }
    for (int c = 0; c < nInputs; ++c) mUpChunk[c] = inputs[c] + offset;
    for (int c = 0; c < nOutputs; ++c) mDownChunk[c] = outputs[c] + offset;
    callback(mUpChunk.data(), mDownChunk.data(), n);
    return;
  }

  // Channels in pairs; a last channel without a partner runs alone.
  for (int c = 0; c < nInputs; c += 2) {
    // A lone last channel passes itself as both channels, as the kernels require with stereo off.
    const bool stereo = c + 1 < nInputs;
    const int other = stereo ? c + 1 : c;
    UpsampleThroughSteps(mUpSteps[c / 2].data(), 0, mFactorExponent, inputs[c] + offset, inputs[other] + offset,
                         mUpChannels[c], mUpChannels[other], n, stereo);
  }

  for (int i = 0; i < mRate; ++i) {
    // The n x mRate oversampled samples reach the callback in mRate consecutive calls of n each;
    // they fit because n never exceeds mBlockFrames.
    const int chunkStart = i * n;
    for (int c = 0; c < nInputs; ++c) mUpChunk[c] = mUpChannels[c] + chunkStart;
    for (int c = 0; c < nOutputs; ++c) mDownChunk[c] = mDownChannels[c] + chunkStart;
    callback(mUpChunk.data(), mDownChunk.data(), n);
  }

  for (int c = 0; c < nOutputs; c += 2) {
    const bool stereo = c + 1 < nOutputs;
    const int other = stereo ? c + 1 : c;
    // Reads the n x mRate samples the callback wrote and writes n back to the caller at offset.
    DownsampleThroughSteps(mDownSteps[c / 2].data(), 0, mFactorExponent, mDownChannels[c], mDownChannels[other],
                           outputs[c] + offset, outputs[other] + offset, n, stereo);
  }
}

}  // namespace qt
