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

int QuorvaTrelix::RequestedLatency() const { return std::clamp(RequestedOversampling().latency, 0, kMaxLatency); }

void QuorvaTrelix::BeginBlock() {
  ReconfigureIfAsked();
  mBlockBegun = true;
}

// Taking the request before reconfiguring keeps one that arrives meanwhile for the next block.
void QuorvaTrelix::ReconfigureIfAsked() {
  if (mOversamplingChanged.Exchange(false) || BlockSize() != mCachedBlockSize) ConfigureOversampling();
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

// Memory first: when it cannot be had, the exception leaves the configuration before in place.
void QuorvaTrelix::ReconfigureOversampling() {
  const int blockSize = BlockSize();
  PrepareOversampledBuffers(blockSize);
  mCachedSampleRate = WholeSampleRate(SampleRate());
  mCachedBlockSize = blockSize;
  mCachedChoice = RequestedOversampling();
  mTotalOversampling = mCachedChoice.totalOversampling;
  mOuterOversampler.SetFactor(mCachedChoice.outerExponent);
  mInnerOversampler.SetFactor(mCachedChoice.innerExponent);
  ReportLatency(mCachedChoice.latency);
  if (HostId() == kHostLogic) SetTailLength(kEndlessTail);
}

// Every callback receives one chunk of at most a block, whatever the rates, so one block is all the
// inner oversampler and the dry buffers hold. The oversamplers keep room for their highest rate, so
// every mode runs in memory allocated and touched here: a later change of mode allocates nothing.
// Each step is all or nothing, and the dry buffers grow before the oversamplers and shrink after them,
// so that a failure part way leaves room for the block size before as well as for the new one.
void QuorvaTrelix::PrepareOversampledBuffers(int blockSize) {
  const auto drySize = static_cast<std::size_t>(std::max(blockSize, 0));
  for (std::vector<double>& dry : mDryBuffers) {
    if (dry.size() < drySize) dry.resize(drySize);
  }
  mOuterOversampler.PrepareForBlockSize(blockSize);
  mInnerOversampler.PrepareForBlockSize(blockSize);
  for (std::vector<double>& dry : mDryBuffers) {
    dry.assign(drySize, 0.0);
    dry.shrink_to_fit();  // after a larger block size, give the rest back
  }
}

void QuorvaTrelix::ClearProcessingState() { PrepareOversampledBuffers(mCachedBlockSize); }

}  // namespace qt
