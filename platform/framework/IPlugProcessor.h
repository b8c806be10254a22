#pragma once

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/PluginConfig.h"

namespace qt {

// The processing side of a plug-in: the block callback, the processor reset and the values they
// use (sample rate, maximum block size, connected inputs), and the latency and tail reports.
//
// A format wrapper stores the sample rate and block size before it runs the reset, sets the
// connected inputs before each ProcessBlock, and implements the two host notices.
class IPlugProcessor {
 public:
  static constexpr double kDefaultSampleRate = 44100.0;
  static constexpr int kDefaultBlockSize = 1024;

  explicit IPlugProcessor(const PluginConfig& config);
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;
  virtual ~IPlugProcessor() = default;

  // One block of double-precision channels. Audio thread.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
  // The processor reset: run when processing is set up or switched off, never during a block.
  // The framework's version does nothing.
  virtual void ConfigureOversampling();

  double SampleRate() const { return mSampleRate.Load(); }
  // The host's maximum frames per block; at least 1.
  int BlockSize() const { return mBlockSize.Load(); }
  // Connected input channels of the current block: 0 to the largest input count of channelIo.
  int CountConnectedInputs() const { return mConnectedInputs.Load(); }
  int MaxInputs() const { return mMaxInputs; }

  int Latency() const { return mLatency.Load(); }
  int TailLength() const { return mTailLength.Load(); }

  // Stores the latency in samples and tells the host (every time, changed or not).
  void ReportLatency(int samples);
  // Stores the tail length in samples, which the host's tail query answers, and tells the host.
  void SetTailLength(int samples);

 protected:
  // Wrappers: a rate that is not a positive finite number is ignored; a block size below 1 counts as 1.
  void SetSampleRate(double sampleRate);
  void SetBlockSize(int blockSize);
  // Clamped to 0 .. MaxInputs.
  void SetConnectedInputs(int count);

  // Host notice that the latency changed (VST 3: restart with the latency flag; VST 2: initial
  // delay and I/O changed). Runs on the thread of ReportLatency: the reset's, or the audio thread
  // when a block triggers a reconfiguration.
  virtual void InformHostOfLatencyChange(int samples) = 0;
  // Host notice that the tail length changed, on the thread of SetTailLength (as above). A format
  // that only answers tail queries does nothing here.
  virtual void InformHostOfTailChange(int samples) = 0;

 private:
  int mMaxInputs = 0;
  RelaxedAtomic<double> mSampleRate{kDefaultSampleRate};
  RelaxedAtomic<int> mBlockSize{kDefaultBlockSize};
  RelaxedAtomic<int> mConnectedInputs{0};
  RelaxedAtomic<int> mLatency{0};
  RelaxedAtomic<int> mTailLength{0};
};

}  // namespace qt
