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

OversamplingChoice QuorvaTrelix::RequestedOversampling() const {
  return ChooseOversampling(static_cast<int>(Value(kOversampling)), WholeSampleRate(SampleRate()));
}

// Reconfiguring clears every filter, which the listener hears: only a real change of the
// oversampling, the sample rate or the block size does it.
void QuorvaTrelix::ConfigureOversampling() {
  if (WholeSampleRate(SampleRate()) == mCachedSampleRate && BlockSize() == mCachedBlockSize &&
      RequestedOversampling() == mCachedChoice) {
    return;
  }
  ReconfigureOversampling();
}

void QuorvaTrelix::ReconfigureOversampling() {
  mCachedSampleRate = WholeSampleRate(SampleRate());
  mCachedBlockSize = BlockSize();
  mCachedChoice = RequestedOversampling();
  mTotalOversampling = mCachedChoice.totalOversampling;
  mOuterOversampler.SetFactor(mCachedChoice.outerExponent);
  mInnerOversampler.SetFactor(mCachedChoice.innerExponent);
  PrepareOversampledBuffers();
  ReportLatency(mCachedChoice.latency);
  if (HostId() == kHostLogic) SetTailLength(kEndlessTail);
}

void QuorvaTrelix::PrepareOversampledBuffers() {
  mOuterOversampler.PrepareForBlockSize(mCachedBlockSize);
  const long long innerBlockSize = static_cast<long long>(mCachedBlockSize) << mCachedChoice.outerExponent;
  mInnerOversampler.PrepareForBlockSize(static_cast<int>(std::min<long long>(innerBlockSize, INT_MAX)));
  const std::size_t drySize =
      static_cast<std::size_t>(mCachedBlockSize) * static_cast<std::size_t>(mTotalOversampling);
  for (std::vector<double>& dry : mDryBuffers) dry.assign(drySize, 0.0);
}

void QuorvaTrelix::ClearProcessingState() { PrepareOversampledBuffers(); }

}  // namespace qt
