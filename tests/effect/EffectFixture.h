#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/EditorLoop.h"

namespace qt {

// Read and write access to the processing members, for tests only.
class QuorvaTrelixInspector {
 public:
  explicit QuorvaTrelixInspector(QuorvaTrelix& effect) : mEffect(effect) {}

  const ChannelClipper& Clipper(int c) const { return mEffect.mClippers[c]; }
  double InputGain() const { return mEffect.mInputGain.Load(); }
  double OutputGain() const { return mEffect.mOutputGain.Load(); }
  bool Delta() const { return mEffect.mDelta.Load(); }
  bool Bypass() const { return mEffect.mBypass.Load(); }
  bool CurveDirty() const { return mEffect.mCurveDirty.Load(); }
  void SetCurveDirty(bool dirty) { mEffect.mCurveDirty.Store(dirty); }
  bool OversamplingChanged() const { return mEffect.mOversamplingChanged.Load(); }
  void SetOversamplingChanged(bool changed) { mEffect.mOversamplingChanged.Store(changed); }
  int NumChannels() const { return mEffect.mNumChannels.Load(); }
  int CachedBlockSize() const { return mEffect.mCachedBlockSize; }
  int CachedSampleRate() const { return mEffect.mCachedSampleRate; }
  int TotalOversampling() const { return mEffect.mTotalOversampling; }
  double InputPeak(int c) const { return mEffect.mInputPeaks[c].Load(); }
  double OutputPeak(int c) const { return mEffect.mOutputPeaks[c].Load(); }
  void ResetPeaks() {
    for (int c = 0; c < QuorvaTrelix::kMaxChannels; ++c) {
      mEffect.mInputPeaks[c].Store(0.0);
      mEffect.mOutputPeaks[c].Store(0.0);
    }
  }
  const std::vector<std::vector<double>>& DryBuffers() const { return mEffect.mDryBuffers; }
  int UiMode() const { return mEffect.mUiMode; }
  HalfBandOversampler& Outer() { return mEffect.mOuterOversampler; }
  HalfBandOversampler& Inner() { return mEffect.mInnerOversampler; }

  // What an oversampler is set to, measured through its own interface: the callback runs once per
  // rate step, and never with more frames than the block size it was prepared for.
  struct OversamplerShape {
    int rate;
    int preparedFrames;
  };
  static OversamplerShape Measure(HalfBandOversampler& oversampler, int maxFrames);

 private:
  QuorvaTrelix& mEffect;
};

// Stereo or mono audio for one block: the effect works in place on the input channels.
struct AudioBlock {
  AudioBlock(int nChannels, int nFrames, double value = 0.0);

  double** Inputs() { return inputPointers.data(); }
  double** Outputs() { return outputPointers.data(); }

  std::vector<std::vector<double>> inputs;
  std::vector<std::vector<double>> outputs;
  std::vector<double*> inputPointers;
  std::vector<double*> outputPointers;
};

// One effect made by CreatePluginInstance, with its editor loop and a private per-user folder
// ($XDG_DATA_HOME points at a fresh temporary folder for each test).
class EffectTest : public ::testing::Test {
 protected:
  EffectTest();
  ~EffectTest() override;

  // A new instance, as the format entry makes it (not announced, not reset).
  std::unique_ptr<QuorvaTrelix> Create();
  // A new instance after the host's initialisation and a reset at 48 kHz with 64-frame blocks.
  std::unique_ptr<QuorvaTrelix> CreateRunning();

  std::filesystem::path DataHome() const { return mDataHome; }
  std::filesystem::path PluginFolder() const { return mDataHome / "QuorvaTrelix"; }

  EditorLoop mLoop;

 private:
  std::filesystem::path mDataHome;
};

// A running effect (initialised, reset at 48 kHz with 64-frame blocks) and its inspector.
class RunningEffectTest : public EffectTest {
 protected:
  RunningEffectTest() : mEffect(CreateRunning()), mInspect(*mEffect) {}

  // A host sets the value and the processing side hears of it.
  void Set(int paramIdx, double value) {
    StoreParamValue(mEffect->ParamAt(paramIdx), value);
    mEffect->ApplyParamChange(paramIdx, kSourceHost, -1);
  }

  std::unique_ptr<QuorvaTrelix> mEffect;
  QuorvaTrelixInspector mInspect;
};

double Value(const QuorvaTrelix& effect, int paramIdx);
std::vector<double> Values(const QuorvaTrelix& effect);

}  // namespace qt
