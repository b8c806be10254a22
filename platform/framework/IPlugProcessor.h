#pragma once

#include <vector>

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/LatencyDelayLine.h"
#include "platform/framework/PluginConfig.h"

namespace qt {

// The processing side of a plug-in: the block callback, the processor reset and the values they
// use (sample rate, maximum block size, connected inputs), the latency and tail reports, and the
// processing entry that every format wrapper calls with the host's buffers.
//
// A format wrapper stores the sample rate and block size, prepares the entry's storage and then
// runs the reset; on the audio thread it calls ProcessHostBuffers; when the host switches
// processing off it calls ResetProcessing. It implements the two host notices.
class IPlugProcessor {
 public:
  static constexpr double kDefaultSampleRate = 44100.0;
  // What processing is prepared for until the host announces its block size; the effect's buffers
  // are built for it too, so processing before any announcement allocates nothing.
  static constexpr int kDefaultBlockSize = 512;
  // The largest block processing is prepared for, whatever the host announces: longer host blocks run
  // in consecutive segments of this size, with the same output. It bounds the memory per instance.
  static constexpr int kMaxBlockSize = 4096;
  // The longest latency that bypassed audio can be delayed by.
  static constexpr int kMaxLatency = 64;

  explicit IPlugProcessor(const PluginConfig& config);
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;
  virtual ~IPlugProcessor() = default;

  // One block of double-precision channels. Audio thread, always inside ProcessHostBuffers.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames) = 0;
  // Audio thread, inside ProcessHostBuffers before each ProcessBlock with frames, ahead of the delay
  // of bypassed audio: a pending change of the processing is made here, so that the latency it
  // reports holds for the whole block. The framework's version does nothing.
  virtual void BeginBlock();
  // The processor reset: run when processing is set up or switched off, never during a block.
  // The framework's version does nothing.
  virtual void ConfigureOversampling();
  // Brings what processing remembers of past audio back to silence. Run when the host switches
  // processing off, never during a block. The framework's version does nothing.
  virtual void ClearProcessingState();

  double SampleRate() const { return mSampleRate.Load(); }
  // The host's maximum frames per block, within 1 .. kMaxBlockSize.
  int BlockSize() const { return mBlockSize.Load(); }
  // Connected input channels of the current block: 0 to the largest input count of channelIo.
  int CountConnectedInputs() const { return mConnectedInputs.Load(); }
  int MaxInputs() const { return mMaxInputs; }

  int Latency() const { return mLatency.Load(); }
  // The latency the current settings ask for, which the next reset will report (0 .. kMaxLatency);
  // the host may be told of it before a block has reconfigured processing. Any thread; allocates
  // nothing. The framework's version is the latency in place.
  virtual int RequestedLatency() const { return Latency(); }
  int TailLength() const { return mTailLength.Load(); }

  // Stores the latency in samples (0 .. kMaxLatency); the host is told only when it differs from
  // the value it last had, and bypassed audio is delayed by it from the next block on.
  void ReportLatency(int samples);
  // Stores the tail length in samples, which the host's tail query answers, and tells the host.
  void SetTailLength(int samples);

 protected:
  // Wrappers: a rate that is not a positive finite number is ignored; a block size is clamped to
  // 1 .. kMaxBlockSize.
  void SetSampleRate(double sampleRate);
  void SetBlockSize(int blockSize);
  // Clamped to 0 .. MaxInputs.
  void SetConnectedInputs(int count);
  // Whether a block of no frames (a negative count counts as none) still reaches ProcessBlock, with
  // the entry's own buffers in place of the host's; off at construction.
  void PassEmptyBlocks(bool pass) { mPassEmptyBlocks = pass; }

  // The host sets up processing: stores the rate and block size, prepares the processing entry's
  // storage and runs the processor reset. Allocates: never during a block. Throws nothing: when memory
  // cannot be had, processing keeps the block size it had and false is returned.
  bool SetUpProcessing(double sampleRate, int blockSize) noexcept;
  // Processing switched off: the processor reset, the bypass delay back to silence and
  // ClearProcessingState. Never during a block.
  void ResetProcessing();

  // The processing entry of every format, on the audio thread; allocates nothing. Denormal
  // numbers are flushed to zero for its duration. The host's input channels are copied and never
  // written; ProcessBlock runs on the copies, with min(nInputs, nOutputs, MaxInputs) connected
  // channels, in runs of at most the prepared block size; output channels beyond those get silence.
  // An empty block ends here unless PassEmptyBlocks asked for it.
  // With hostBypass the outputs are the inputs delayed by the latency; ProcessBlock still runs, so
  // that leaving bypass continues from the current signal.
  template <typename Sample>
  void ProcessHostBuffers(const Sample* const* inputs, int nInputs, Sample* const* outputs, int nOutputs, int nFrames,
                          bool hostBypass);

  // For ProcessBlock: the connected input channels of the current block, delayed by the latency.
  void WriteDelayedInputs(double* const* outputs, int nChannels, int nFrames) const;

  // Host notice that the latency changed (VST 3: restart with the latency flag; VST 2: initial
  // delay and I/O changed). Runs on the thread of ReportLatency: the reset's, or the audio thread
  // when a block triggers a reconfiguration.
  virtual void InformHostOfLatencyChange(int samples) = 0;
  // Host notice that the tail length changed, on the thread of SetTailLength (as above). A format
  // that only answers tail queries does nothing here.
  virtual void InformHostOfTailChange(int samples) = 0;

 private:
  // Sizes the processing entry's storage for blocks of BlockSize() frames; the same size again keeps
  // it. All or nothing: when memory cannot be had it throws and keeps the storage it had.
  // Construction prepares for kDefaultBlockSize.
  void PrepareProcessing();

  int mMaxInputs = 0;
  bool mPassEmptyBlocks = false;
  RelaxedAtomic<double> mSampleRate{kDefaultSampleRate};
  RelaxedAtomic<int> mBlockSize{kDefaultBlockSize};
  RelaxedAtomic<int> mConnectedInputs{0};
  RelaxedAtomic<int> mLatency{0};
  RelaxedAtomic<int> mTailLength{0};

  // The processing entry's storage, MaxInputs channels of mPreparedFrames each.
  int mPreparedFrames = 0;
  std::vector<std::vector<double>> mInputCopies;
  std::vector<std::vector<double>> mOutputCopies;  // for hosts that process in single precision
  std::vector<std::vector<double>> mDelayedInputs;
  std::vector<double*> mInputPointers;
  std::vector<double*> mOutputPointers;
  LatencyDelayLine mBypassDelay;
};

}  // namespace qt
