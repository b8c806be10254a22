#include <algorithm>
#include <climits>
#include <cmath>

#include "effect/OversamplingChoice.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/HostLookup.h"

namespace qt {

namespace {

// The tail length one host is given so that it never stops processing the effect.
constexpr int kEndlessTail = 0xFFFFFF;

// The sample rate truncated toward zero, kept within int.
int WholeSampleRate(double sampleRate) {
  if (!(sampleRate >= 0.0)) return 0;
  if (sampleRate >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(sampleRate);
}

}  // namespace

void QuorvaTrelix::ConfigureOversampling() {
  if (SampleRate() == static_cast<double>(mCachedSampleRate) && BlockSize() == mCachedBlockSize &&
      !mOversamplingChanged.Load()) {
    return;
  }
  ReconfigureOversampling();
}

void QuorvaTrelix::ReconfigureOversampling() {
  const int blockSize = BlockSize();
  mCachedSampleRate = WholeSampleRate(SampleRate());
  mCachedBlockSize = blockSize;

  const int mode = static_cast<int>(Value(kOversampling));
  const OversamplingChoice choice = ChooseOversampling(mode, mCachedSampleRate);
  mTotalOversampling = choice.totalOversampling;
  mOuterOversampler.SetFactor(choice.outerExponent);
  mInnerOversampler.SetFactor(choice.innerExponent);

  mOuterOversampler.PrepareForBlockSize(blockSize);
  const long long innerBlockSize = static_cast<long long>(blockSize) << choice.outerExponent;
  mInnerOversampler.PrepareForBlockSize(static_cast<int>(std::min<long long>(innerBlockSize, INT_MAX)));

  ReportLatency(choice.latency);

  const std::size_t drySize = static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(mTotalOversampling);
  for (std::vector<double>& dry : mDryBuffers) dry.assign(drySize, 0.0);

  if (HostId() == kHostLogic) SetTailLength(kEndlessTail);
}

}  // namespace qt
