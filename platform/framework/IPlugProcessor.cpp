/*
 * Adapts host buffers of any length to the processor's double blocks. ProcessHostBuffers copies
 * each host block into prepared per-channel buffers in slices no longer than the prepared block
 * size, runs ProcessBlock on each slice, and for float hosts converts the results back. A bypass
 * delay line, set to the current latency, is fed every input slice; when the host bypasses, its
 * output replaces the processed output. PrepareProcessing builds new buffers before replacing the
 * old ones, so a failed allocation leaves the previous set in use.
 */
#include "platform/framework/IPlugProcessor.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/os/ScopedFlushDenormals.h"

namespace qt {

// The delay is prepared for kMaxLatency, so a later ReportLatency only changes the delay length.
// mMaxInputs is the largest input count among the channel configurations.
IPlugProcessor::IPlugProcessor(const PluginConfig& config) : mLatency(std::clamp(config.latency, 0, kMaxLatency)) {
  for (const ChannelIoConfig& io : ParseChannelIo(config.channelIo)) mMaxInputs = std::max(mMaxInputs, io.inputs);
  mBypassDelay.Prepare(mMaxInputs, kMaxLatency);
  mInputPointers.resize(static_cast<std::size_t>(mMaxInputs));
  mOutputPointers.resize(static_cast<std::size_t>(mMaxInputs));
  PrepareProcessing();
}

void IPlugProcessor::BeginBlock() {}

void IPlugProcessor::ConfigureOversampling() {}

void IPlugProcessor::ClearProcessingState() {}

void IPlugProcessor::ReportLatency(int samples) {
  samples = std::clamp(samples, 0, kMaxLatency);
  // Exchange returns the old value, so reporting 64 twice tells the host only once.
  if (mLatency.Exchange(samples) == samples) return;
  mBypassDelay.SetDelay(samples);
  InformHostOfLatencyChange(samples);
}

void IPlugProcessor::SetTailLength(int samples) {
  // Unlike latency, the tail is reported even when it has not changed.
  mTailLength.Store(samples);
  InformHostOfTailChange(samples);
}

void IPlugProcessor::SetSampleRate(double sampleRate) {
  // A non-finite or non-positive rate is ignored, and the previous rate stays.
  if (std::isfinite(sampleRate) && sampleRate > 0.0) mSampleRate.Store(sampleRate);
}

void IPlugProcessor::SetBlockSize(int blockSize) { mBlockSize.Store(std::clamp(blockSize, 1, kMaxBlockSize)); }

void IPlugProcessor::SetConnectedInputs(int count) { mConnectedInputs.Store(std::clamp(count, 0, mMaxInputs)); }

bool IPlugProcessor::SetUpProcessing(double sampleRate, int blockSize) noexcept {
  const auto prepare = [this]() noexcept {
    try {
      PrepareProcessing();
      ConfigureOversampling();
      return true;
    } catch (...) {  // memory that cannot be had
      return false;
    }
  };
  SetSampleRate(sampleRate);
  const int previousBlockSize = BlockSize();
  SetBlockSize(blockSize);
  if (prepare()) return true;
  // Example: with 512 prepared, a request for a huge block fails, so the size goes back to 512.
  // PrepareProcessing then returns early, because mPreparedFrames is still 512.
  SetBlockSize(previousBlockSize);
  prepare();
  return false;
}

void IPlugProcessor::PrepareProcessing() {
  // Set before the early return, so a latency change reaches the delay even when the size is
  // unchanged.
  mBypassDelay.SetDelay(Latency());
  const int frames = BlockSize();
  if (frames == mPreparedFrames) return;
  // Everything is made before anything is replaced.
  const auto channels = static_cast<std::size_t>(mMaxInputs);
  const std::vector<double> channel(static_cast<std::size_t>(frames));
  std::vector<std::vector<double>> inputCopies(channels, channel);
  std::vector<std::vector<double>> outputCopies(channels, channel);
  std::vector<std::vector<double>> delayedInputs(channels, channel);
  mInputCopies.swap(inputCopies);
  mOutputCopies.swap(outputCopies);
  mDelayedInputs.swap(delayedInputs);
  mPreparedFrames = frames;
}

void IPlugProcessor::ResetProcessing() {
  ConfigureOversampling();
  mBypassDelay.Clear();
  ClearProcessingState();
}

template <typename Sample>
void IPlugProcessor::ProcessHostBuffers(const Sample* const* inputs, int nInputs, Sample* const* outputs, int nOutputs,
                                        int nFrames, bool hostBypass) {
  const ScopedFlushDenormals flushDenormals;
  // Empty or negative blocks are skipped unless mPassEmptyBlocks is set; when it is, they are
  // treated as 0 frames.
  if (nFrames <= 0 && !mPassEmptyBlocks) return;
  nFrames = std::max(nFrames, 0);
  const int channels = std::clamp(std::min(nInputs, nOutputs), 0, mMaxInputs);
  // Example: with 2 inputs, 4 outputs and mMaxInputs 2, channels is 2 and outputs 2 and 3 are
  // filled with zeros.
  for (int c = channels; c < nOutputs; ++c) std::fill_n(outputs[c], nFrames, Sample{0});
  if (channels == 0) return;
  SetConnectedInputs(channels);
  if (nFrames == 0) {
    // The host's pointers may be anything for an empty block: ours stand in for them.
    for (int c = 0; c < channels; ++c) {
      const auto ch = static_cast<std::size_t>(c);
      mInputPointers[ch] = mInputCopies[ch].data();
      mOutputPointers[ch] = mOutputCopies[ch].data();
    }
    ProcessBlock(mInputPointers.data(), mOutputPointers.data(), 0);
    return;
  }

  // Example: with 512 frames prepared and a 1200-frame host block, the slices are 512, 512 and
  // 176, each preceded by BeginBlock.
  for (int done = 0; done < nFrames; done += mPreparedFrames) {
    const int n = std::min(mPreparedFrames, nFrames - done);
    BeginBlock();
    for (int c = 0; c < channels; ++c) {
      const auto ch = static_cast<std::size_t>(c);
      double* copy = mInputCopies[ch].data();
      std::copy_n(inputs[c] + done, n, copy);
      // The delay is fed even when not bypassing, so its contents are current the moment bypass
      // turns on.
      mBypassDelay.Process(c, copy, mDelayedInputs[ch].data(), n);
      mInputPointers[ch] = copy;
      if constexpr (std::is_same_v<Sample, double>) {
        // Double outputs are written in place at the slice's offset; float outputs go through
        // mOutputCopies and are converted below.
        mOutputPointers[ch] = outputs[c] + done;
      } else {
        mOutputPointers[ch] = mOutputCopies[ch].data();
      }
    }
    ProcessBlock(mInputPointers.data(), mOutputPointers.data(), n);
    // Overwrites what ProcessBlock wrote for this slice.
    if (hostBypass) WriteDelayedInputs(mOutputPointers.data(), channels, n);
    if constexpr (!std::is_same_v<Sample, double>) {
      for (int c = 0; c < channels; ++c) {
        const double* out = mOutputPointers[static_cast<std::size_t>(c)];
        std::transform(out, out + n, outputs[c] + done, [](double s) { return static_cast<Sample>(s); });
      }
    }
  }
}

// Explicit instantiations, since the template is defined only in this file.
template void IPlugProcessor::ProcessHostBuffers<float>(const float* const*, int, float* const*, int, int, bool);
template void IPlugProcessor::ProcessHostBuffers<double>(const double* const*, int, double* const*, int, int, bool);

void IPlugProcessor::WriteDelayedInputs(double* const* outputs, int nChannels, int nFrames) const {
  for (int c = 0; c < nChannels; ++c) std::copy_n(mDelayedInputs[static_cast<std::size_t>(c)].data(), nFrames, outputs[c]);
}

}  // namespace qt
