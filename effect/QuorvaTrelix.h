#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dsp/ChannelClipper.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/RelaxedAtomic.h"
#include "editor/UiMode.h"
#include "effect/FormatWrapper.h"
#include "effect/OversamplingChoice.h"
#include "effect/ParamIndex.h"

namespace qt {

// The effect: a two-sided soft-knee clipper with input and output gain, three one-way links,
// "Delta", bypass and nested half-band oversampling, on the framework base of the build. One object
// per plug-in instance; the framework calls it through the overridden operations below.
//
// Fields shared by the audio thread, the editor thread and the threads that deliver parameter
// changes are relaxed atomics, each read and written whole; nothing is locked between them.
class QuorvaTrelix : public FormatWrapper {
 public:
  static constexpr int kMaxChannels = 2;

  // Hands the configuration to the framework, defines the parameters, installs the page loader,
  // gives the clippers their starting settings, reads the interface mode and fills the factory
  // preset "Empty". The parameter values reach the processing members only when announced.
  explicit QuorvaTrelix(const InstanceInfo& info);
  ~QuorvaTrelix() override = default;

  // Parameter changes and links.
  void ApplyParamChange(int paramIdx, ParamChangeSource source, int sampleOffset) override;
  void SendLinkedParamToEditor(int paramIdx, ParamChangeSource source) override;
  std::optional<FollowerMove> LinkedFollowerMove(int paramIdx) const override;

  // Saved state: a little-endian int32 byte count and compact JSON naming every parameter. A text
  // that is not that JSON, whole and of the right types, is read as the plain form or refused.
  bool WriteStateChunk(StateChunk& chunk) override;
  std::optional<StateValues> ParseStateChunk(const StateChunk& chunk, int startPos) const override;

  // The editor side: the page's start-up state, the 50 ms meters and curve, the page's messages.
  void SendEditorStartupState() override;
  void SendMetersAndCurve() override;
  bool HandleEditorMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override;

  // Block processing and the processor reset.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  // Reconfigures for a change asked for since the last block, before bypassed audio is delayed.
  void BeginBlock() override;
  void ConfigureOversampling() override;
  // The latency of the oversampling the mode asks for at the current sample rate.
  int RequestedLatency() const override;
  // The filters and the dry buffers back to silence, for the configuration in place.
  void ClearProcessingState() override;

 private:
  friend class QuorvaTrelixInspector;  // tests read the processing members

  double Value(int paramIdx) const { return ParamValue(ParamAt(paramIdx)); }

  // The follower step of a link: store value, then set the follower again from its normalised
  // form, which tells the host and applies the follower's change before returning.
  void SetFollower(int follower, double value);
  // The follower step of the link that paramIdx moves, when that link is on.
  void ApplyLink(int paramIdx);
  void ApplyKneeLink();
  void ApplyCeilingLink();

  // Audio thread: reconfigures for a change of the mode or block size asked for since last time.
  void ReconfigureIfAsked();
  // The oversampling the mode asks for at the current sample rate.
  OversamplingChoice RequestedOversampling() const;
  // Every step of ConfigureOversampling after its early return.
  void ReconfigureOversampling();
  // Both oversamplers prepared for blocks of blockSize frames (filters cleared), dry buffers zeroed.
  // Throws when memory cannot be had; every buffer then still has room for the size before.
  void PrepareOversampledBuffers(int blockSize);

  // Both oversamplers' filters of every channel that holds a trace of a NaN, an infinity or an
  // overflow back to silence.
  void RestartBrokenChannels();
  void ProcessOuterRate(double** inputs, double** outputs, int nFrames);
  void ProcessFullRate(double** inputs, double** outputs, int nFrames);

  // The value the JSON state text gives each parameter it names. Throws the JSON library's errors.
  std::vector<std::optional<double>> ValuesInStateText(const std::string& text) const;

  // Editor side.
  void LoadEditorPage();
  int LoadPreferences();
  void SavePreferences(int uiMode);
  // Refills mUserPresetNames from the user folder.
  void ScanUserPresets();
  void SendUserPresetList();

  RelaxedAtomic<int> mNumChannels{0};
  int mCachedBlockSize = 0;
  int mCachedSampleRate = 0;
  int mTotalOversampling = 1;
  OversamplingChoice mCachedChoice{};
  // Bypass as read at the start of the current block; audio thread only.
  bool mBypassThisBlock = false;
  // Set by BeginBlock for the ProcessBlock that follows it; audio thread only.
  bool mBlockBegun = false;
  RelaxedAtomic<bool> mOversamplingChanged{true};
  RelaxedAtomic<bool> mDelta{false};
  RelaxedAtomic<bool> mBypass{false};
  RelaxedAtomic<bool> mCurveDirty{true};
  RelaxedAtomic<double> mInputGain{1.0};
  RelaxedAtomic<double> mOutputGain{1.0};
  std::vector<std::string> mUserPresetNames;
  std::vector<double> mTransferCurve;
  RelaxedAtomic<double> mInputPeaks[kMaxChannels]{0.0, 0.0};
  RelaxedAtomic<double> mOutputPeaks[kMaxChannels]{0.0, 0.0};
  std::mutex mFileMutex;
  HalfBandOversampler mOuterOversampler{0, true, kMaxChannels, kMaxChannels};
  HalfBandOversampler mInnerOversampler{4, true, kMaxChannels, kMaxChannels};
  int mUiMode = kUiModeAuto;
  ChannelClipper mClippers[kMaxChannels];
  std::vector<std::vector<double>> mDryBuffers;
};

}  // namespace qt
