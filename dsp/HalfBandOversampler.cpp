#include "dsp/HalfBandOversampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "dsp/HalfBandCoefficients.h"

namespace qt {
namespace {

constexpr int kMaxFactorExponent = 4;
constexpr int kMaxRate = 16;
constexpr int kDefaultBlockSize = 512;
// Keeps every sample count of a pass (up to 16 x B) within an int.
constexpr int kMaxBlockFrames = INT_MAX / kMaxRate;

// Resizes buffer to factor x frames samples per channel and lists each channel's region start.
void LayOutChannels(std::vector<double>& buffer, std::vector<double*>& channels, int factor, int frames,
                    int nChannels) {
  const auto region = static_cast<std::size_t>(factor) * static_cast<std::size_t>(frames);
  buffer.resize(region * static_cast<std::size_t>(nChannels));
  channels.clear();
  for (int c = 0; c < nChannels; ++c) channels.push_back(buffer.data() + region * static_cast<std::size_t>(c));
}

}  // namespace

HalfBandOversampler::HalfBandOversampler(int factorExponent, bool blockMode, int nInputs, int nOutputs)
    : mBlockMode(blockMode), mNumInputs(std::max(nInputs, 0)), mNumOutputs(std::max(nOutputs, 0)) {
  for (auto* stages : {&mUpStages2x, &mUpStages4x, &mUpStages8x, &mUpStages16x}) stages->reserve(mNumInputs);
  for (auto* stages : {&mDownStages2x, &mDownStages4x, &mDownStages8x, &mDownStages16x}) {
    stages->reserve(mNumOutputs);
  }
  for (int c = 0; c < mNumInputs; ++c) {
    mUpStages2x.emplace_back(kHalfBandBaseTo2x);
    mUpStages4x.emplace_back(kHalfBand2xTo4x);
    mUpStages8x.emplace_back(kHalfBand4xTo8x);
    mUpStages16x.emplace_back(kHalfBand8xTo16x);
    mUpChunk.push_back(nullptr);
  }
  for (int c = 0; c < mNumOutputs; ++c) {
    mDownStages2x.emplace_back(kHalfBandBaseTo2x);
    mDownStages4x.emplace_back(kHalfBand2xTo4x);
    mDownStages8x.emplace_back(kHalfBand4xTo8x);
    mDownStages16x.emplace_back(kHalfBand8xTo16x);
    mDownChunk.push_back(nullptr);
  }
  SetFactor(factorExponent);
  PrepareForBlockSize(kDefaultBlockSize);
}

void HalfBandOversampler::SetFactor(int exponent) {
  exponent = std::clamp(exponent, 0, kMaxFactorExponent);
  if (exponent == mFactorExponent) return;
  mFactorExponent = exponent;
  mRate = static_cast<int>(std::ldexp(1.0, exponent));
  PrepareForBlockSize(kDefaultBlockSize);
}

void HalfBandOversampler::PrepareForBlockSize(int blockSize) {
  mBlockFrames = mBlockMode ? std::clamp(blockSize, 1, kMaxBlockFrames) : 1;
  const int b = mBlockFrames;

  LayOutChannels(mUpBuffer16x, mUpChannels16x, 16, b, mNumInputs);
  LayOutChannels(mUpBuffer8x, mUpChannels8x, 8, b, mNumInputs);
  LayOutChannels(mUpBuffer4x, mUpChannels4x, 4, b, mNumInputs);
  LayOutChannels(mUpBuffer2x, mUpChannels2x, 2, b, mNumInputs);
  LayOutChannels(mDownBuffer16x, mDownChannels16x, 16, b, mNumOutputs);
  LayOutChannels(mDownBuffer8x, mDownChannels8x, 8, b, mNumOutputs);
  LayOutChannels(mDownBuffer4x, mDownChannels4x, 4, b, mNumOutputs);
  LayOutChannels(mDownBuffer2x, mDownChannels2x, 2, b, mNumOutputs);

  for (int c = 0; c < mNumInputs; ++c) {
    mUpStages2x[c].ClearState();
    mUpStages4x[c].ClearState();
    mUpStages8x[c].ClearState();
    mUpStages16x[c].ClearState();
  }
  for (int c = 0; c < mNumOutputs; ++c) {
    mDownStages2x[c].ClearState();
    mDownStages4x[c].ClearState();
    mDownStages8x[c].ClearState();
    mDownStages16x[c].ClearState();
  }
}

void HalfBandOversampler::RunOversampled(double** inputs, double** outputs, int nFrames, int nInputs,
                                         int nOutputs, OversamplerCallback callback) {
  if (nFrames <= 0) return;
  nInputs = std::clamp(nInputs, 0, mNumInputs);
  nOutputs = std::clamp(nOutputs, 0, mNumOutputs);
  SelectChannelsForRate();

  int offset = 0;
  while (nFrames - offset > mBlockFrames) {
    RunPass(inputs, outputs, offset, mBlockFrames, nInputs, nOutputs, callback);
    offset += mBlockFrames;
  }
  RunPass(inputs, outputs, offset, nFrames - offset, nInputs, nOutputs, callback);
}

void HalfBandOversampler::SelectChannelsForRate() {
  if (mRate == mSelectedRate) return;
  switch (mRate) {
    case 2:
      mUpChannelsAtRate = &mUpChannels2x;
      mDownChannelsAtRate = &mDownChannels2x;
      break;
    case 4:
      mUpChannelsAtRate = &mUpChannels4x;
      mDownChannelsAtRate = &mDownChannels4x;
      break;
    case 8:
      mUpChannelsAtRate = &mUpChannels8x;
      mDownChannelsAtRate = &mDownChannels8x;
      break;
    case 16:
      mUpChannelsAtRate = &mUpChannels16x;
      mDownChannelsAtRate = &mDownChannels16x;
      break;
    default:  // rate 1 hands the callback the caller's channels and needs no list
      break;
  }
  mSelectedRate = mRate;
}

void HalfBandOversampler::RunPass(double** inputs, double** outputs, int offset, int n, int nInputs,
                                  int nOutputs, OversamplerCallback callback) {
  if (mRate == 1) {
    if (offset == 0) {
      callback(inputs, outputs, n);
      return;
    }
    for (int c = 0; c < nInputs; ++c) mUpChunk[c] = inputs[c] + offset;
    for (int c = 0; c < nOutputs; ++c) mDownChunk[c] = outputs[c] + offset;
    callback(mUpChunk.data(), mDownChunk.data(), n);
    return;
  }

  for (int c = 0; c < nInputs; ++c) {
    mUpStages2x[c].Upsample(inputs[c] + offset, mUpChannels2x[c], n);
    if (mRate >= 4) mUpStages4x[c].Upsample(mUpChannels2x[c], mUpChannels4x[c], 2 * n);
    if (mRate >= 8) mUpStages8x[c].Upsample(mUpChannels4x[c], mUpChannels8x[c], 4 * n);
    if (mRate == 16) mUpStages16x[c].Upsample(mUpChannels8x[c], mUpChannels16x[c], 8 * n);
  }

  const std::vector<double*>& upAtRate = *mUpChannelsAtRate;
  const std::vector<double*>& downAtRate = *mDownChannelsAtRate;
  for (int i = 0; i < mRate; ++i) {
    const int chunkStart = i * n;
    for (int c = 0; c < nInputs; ++c) mUpChunk[c] = upAtRate[c] + chunkStart;
    for (int c = 0; c < nOutputs; ++c) mDownChunk[c] = downAtRate[c] + chunkStart;
    callback(mUpChunk.data(), mDownChunk.data(), n);
  }

  for (int c = 0; c < nOutputs; ++c) {
    if (mRate == 16) mDownStages16x[c].Downsample(mDownChannels16x[c], mDownChannels8x[c], 8 * n);
    if (mRate >= 8) mDownStages8x[c].Downsample(mDownChannels8x[c], mDownChannels4x[c], 4 * n);
    if (mRate >= 4) mDownStages4x[c].Downsample(mDownChannels4x[c], mDownChannels2x[c], 2 * n);
    mDownStages2x[c].Downsample(mDownChannels2x[c], outputs[c] + offset, n);
  }
}

}  // namespace qt
