#include "platform/framework/IPlugProcessor.h"

#include <algorithm>
#include <cmath>

namespace qt {

IPlugProcessor::IPlugProcessor(const PluginConfig& config) : mLatency(config.latency) {
  for (const ChannelIoConfig& io : ParseChannelIo(config.channelIo)) mMaxInputs = std::max(mMaxInputs, io.inputs);
}

void IPlugProcessor::ConfigureOversampling() {}

void IPlugProcessor::ReportLatency(int samples) {
  mLatency.Store(samples);
  InformHostOfLatencyChange(samples);
}

void IPlugProcessor::SetTailLength(int samples) {
  mTailLength.Store(samples);
  InformHostOfTailChange(samples);
}

void IPlugProcessor::SetSampleRate(double sampleRate) {
  if (std::isfinite(sampleRate) && sampleRate > 0.0) mSampleRate.Store(sampleRate);
}

void IPlugProcessor::SetBlockSize(int blockSize) { mBlockSize.Store(std::max(1, blockSize)); }

void IPlugProcessor::SetConnectedInputs(int count) { mConnectedInputs.Store(std::clamp(count, 0, mMaxInputs)); }

}  // namespace qt
