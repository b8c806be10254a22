/*
 * Drives the effect's Process with hand-built blocks and checks its block-level rules. It covers
 * calls that must do nothing, when reconfiguration happens, mono and bypass handling, and the
 * exact output, delta and signed peaks against a separately built reference clipper. It also
 * requires that blocks longer than the prepared size equal the same signal run in shorter blocks.
 * Each block's outputs start filled with kUntouched, so written and unwritten samples both show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "EffectFixture.h"
#include "effect/GainConversion.h"

namespace qt {
namespace {

// An output still equal to this was never written by Process.
constexpr double kUntouched = 7.0;  // what output channels hold before a block

class BlockProcessingTest : public RunningEffectTest {
 protected:
  // One block through the effect, its output channels pre-filled with kUntouched.
  static AudioBlock Run(QuorvaTrelix& effect, std::vector<std::vector<double>> inputs, int connected) {
    // The frame count comes from the first channel; every input channel is expected to be that
    // long.
    const int nFrames = static_cast<int>(inputs[0].size());
    AudioBlock block(static_cast<int>(inputs.size()), nFrames);
    block.inputs = std::move(inputs);
    for (std::size_t c = 0; c < block.inputs.size(); ++c) {
      // Set after the move, so the pointers point into the buffers the block now owns.
      block.inputPointers[c] = block.inputs[c].data();
      block.outputs[c].assign(static_cast<std::size_t>(nFrames), kUntouched);
    }
    // Connected is passed apart from the channel count, so a block can carry more channels than
    // are connected.
    effect.Process(block.Inputs(), block.Outputs(), nFrames, connected);
    return block;
  }

  static std::vector<double> Sine(int nFrames, double amplitude) {
    std::vector<double> samples(static_cast<std::size_t>(nFrames));
    // The period is 32 samples, so 64 frames are two full periods. At i = 8 the phase is pi/2 and
    // the sample equals the amplitude; at i = 24 it is the negative amplitude.
    for (int i = 0; i < nFrames; ++i) samples[i] = amplitude * std::sin(2.0 * std::numbers::pi * i / 32.0);
    return samples;
  }

};

// The clipper of one channel as the announced defaults set it, with the given ceilings.
ChannelClipper ReferenceClipper(double positiveCeiling, double negativeCeiling) {
  // Built apart from the effect, so expected outputs run through the same clipper arithmetic and
  // can be compared with EXPECT_EQ.
  ChannelClipper clipper;
  clipper.SetRatio(1000.0);
  clipper.SetPositiveKneeWidth(0.0);
  clipper.SetNegativeKneeWidth(0.0);
  clipper.SetPositiveCeiling(positiveCeiling);
  clipper.SetNegativeCeiling(negativeCeiling);
  return clipper;
}

// Zero frames, a negative frame count and zero connected channels must each leave inputs and
// outputs untouched, report no latency, and keep channel count and peaks at 0. OversamplingChanged
// staying true shows the pending reconfiguration was not consumed either.
TEST_F(BlockProcessingTest, EmptyBlocksDoNothing) {
  mEffect->ClearRecords();
  for (const auto& [nFrames, connected] : {std::pair{0, 2}, std::pair{-1, 2}, std::pair{64, 0}}) {
    SCOPED_TRACE(nFrames);
    // Real 64-frame buffers even for the empty calls, so any write would show.
    AudioBlock block(2, 64, 0.5);
    for (auto& channel : block.outputs) channel.assign(64, kUntouched);
    mEffect->Process(block.Inputs(), block.Outputs(), nFrames, connected);
    EXPECT_EQ(block.outputs[0], std::vector<double>(64, kUntouched));
    EXPECT_EQ(block.inputs[0], std::vector<double>(64, 0.5));
  }
  EXPECT_TRUE(mEffect->LatencyReports().empty());
  EXPECT_TRUE(mInspect.OversamplingChanged());
  EXPECT_EQ(mInspect.NumChannels(), 0);
  EXPECT_EQ(mInspect.InputPeak(0), 0.0);
}

TEST_F(BlockProcessingTest, FirstBlockReconfiguresBeforeAnySample) {
  auto fresh = Create();  // never reset, never announced
  QuorvaTrelixInspector inspect(*fresh);
  Run(*fresh, {Sine(16, 0.5)}, 1);
  EXPECT_FALSE(inspect.OversamplingChanged());
  EXPECT_EQ(fresh->LatencyReports(), std::vector<int>{5});  // "Auto" at the default 44.1 kHz
  EXPECT_EQ(inspect.CachedBlockSize(), fresh->BlockSize());
  EXPECT_EQ(inspect.NumChannels(), 1);
}

// The host changes the block size and the mode together without a reset. One latency report shows
// a single reconfiguration covering both. The later change to 32, with no mode change, must still
// re-prepare processing for 32 frames.
TEST_F(BlockProcessingTest, BlockSizeChangeReconfiguresOnce) {
  Set(kOversampling, kOversamplingNone);
  Run(*mEffect, {Sine(64, 0.5), Sine(64, 0.5)}, 2);
  mEffect->ClearRecords();

  mEffect->SetBlockSize(128);  // the host changed it without a reset
  Set(kOversampling, kOversamplingGood);
  Run(*mEffect, {Sine(128, 0.5), Sine(128, 0.5)}, 2);
  EXPECT_EQ(mEffect->LatencyReports(), std::vector<int>{5});
  EXPECT_EQ(mInspect.CachedBlockSize(), 128);

  mEffect->SetBlockSize(32);
  Run(*mEffect, {Sine(32, 0.5), Sine(32, 0.5)}, 2);
  EXPECT_EQ(mInspect.CachedBlockSize(), 32);
  EXPECT_EQ(QuorvaTrelixInspector::Measure(mInspect.Outer(), 1024).preparedFrames, 32);
}

// The effect with a mode change arriving while a block reconfigures it (inside the latency report).
class ChangeDuringReconfiguration : public QuorvaTrelix {
 public:
  using QuorvaTrelix::QuorvaTrelix;

  // Cleared on first use, so the override changes the mode only once.
  bool changeModeOnNextReport = false;

 protected:
  // Reports the latency first, then applies an editor change to Insane while the block that called
  // it is still reconfiguring.
  void InformHostOfLatencyChange(int samples) override {
    QuorvaTrelix::InformHostOfLatencyChange(samples);
    if (!changeModeOnNextReport) return;
    changeModeOnNextReport = false;
    StoreParamValue(ParamAt(kOversampling), kOversamplingInsane);
    ApplyParamChange(kOversampling, kSourceEditor, -1);
  }
};

// The first block applies Good, a total of 16, and keeps the Insane change that arrived inside its
// own reconfiguration as pending. The second block then applies it, a total of 256, and clears the
// flag.
TEST_F(BlockProcessingTest, ModeChangeDuringAReconfigurationWaitsForTheNextBlock) {
  ChangeDuringReconfiguration effect(InstanceInfo{&mLoop});
  effect.Initialize();
  StoreParamValue(effect.ParamAt(kOversampling), kOversamplingNone);
  effect.Reset(48000.0, 64);
  StoreParamValue(effect.ParamAt(kOversampling), kOversamplingGood);
  // Applied through the host after Reset, so the first Run has a reconfiguration to perform.
  effect.ApplyParamChange(kOversampling, kSourceHost, -1);
  effect.changeModeOnNextReport = true;
  Run(effect, {Sine(64, 0.5)}, 1);
  EXPECT_EQ(QuorvaTrelixInspector(effect).TotalOversampling(), 16);
  EXPECT_TRUE(QuorvaTrelixInspector(effect).OversamplingChanged());

  Run(effect, {Sine(64, 0.5)}, 1);
  EXPECT_EQ(QuorvaTrelixInspector(effect).TotalOversampling(), 256);
  EXPECT_FALSE(QuorvaTrelixInspector(effect).OversamplingChanged());
}

// With one connected channel, channel 1's buffers are passed but must be neither written nor read,
// and its meters stay at 0.
TEST_F(BlockProcessingTest, MonoLeavesTheSecondChannelAlone) {
  Set(kInput, 6.0);
  AudioBlock block = Run(*mEffect, {Sine(64, 0.5), Sine(64, 0.5)}, 1);
  EXPECT_EQ(block.outputs[1], std::vector<double>(64, kUntouched));
  EXPECT_EQ(block.inputs[1], Sine(64, 0.5));
  EXPECT_NE(block.outputs[0], std::vector<double>(64, kUntouched));
  // 0.5 at +6 dB peaks at 0.5 * DbToGain(6), about 0.998.
  EXPECT_GT(mInspect.InputPeak(0), 0.9);
  EXPECT_EQ(mInspect.InputPeak(1), 0.0);
  EXPECT_EQ(mInspect.OutputPeak(1), 0.0);
  EXPECT_EQ(mInspect.NumChannels(), 1);
}

// While bypassed, peaks reset to 0 stay 0 and the clipper keeps the minimum gain from the first
// block. The pending switch to no oversampling is still applied in that block.
TEST_F(BlockProcessingTest, BypassLeavesPeaksAndGainReductionAndRunsAPendingReconfiguration) {
  Set(kOversampling, kOversamplingGood);
  Run(*mEffect, {Sine(64, 1.5), Sine(64, -1.5)}, 2);
  const double minimumGain = mInspect.Clipper(0).GetMinimumGain();
  ASSERT_LT(minimumGain, 1.0);
  mInspect.ResetPeaks();

  Set(kBypass, 1.0);
  Set(kOversampling, kOversamplingNone);
  Run(*mEffect, {Sine(64, 1.5), Sine(64, -1.5)}, 2);
  EXPECT_EQ(mInspect.InputPeak(0), 0.0);
  EXPECT_EQ(mInspect.OutputPeak(0), 0.0);
  EXPECT_EQ(mInspect.Clipper(0).GetMinimumGain(), minimumGain);
  EXPECT_EQ(mInspect.TotalOversampling(), 1);
  EXPECT_FALSE(mInspect.OversamplingChanged());
}

TEST_F(BlockProcessingTest, PeaksAreSignedTakenAfterTheGainsAndKeepTheFirstOfATie) {
  Set(kOversampling, kOversamplingNone);
  Set(kLinkInOut, 0.0);
  Set(kInput, 6.0);
  Run(*mEffect, {Sine(64, 1.0)}, 1);
  EXPECT_NEAR(mInspect.InputPeak(0), 2.0, 0.005);  // the peak of a full-scale sine after +6 dB
  // Sine(64, 1.0) reaches exactly 1.0 at i = 8, so the input peak equals the gain itself.
  EXPECT_EQ(mInspect.InputPeak(0), DbToGain(6.0));

  // The output peak is taken after the output gain.
  mInspect.ResetPeaks();
  Set(kOutput, -6.0);
  AudioBlock block = Run(*mEffect, {Sine(64, 0.25)}, 1);
  double expected = 0.0;
  // Keeps the sample of largest magnitude with its sign; the strict > keeps the first of equal
  // magnitudes.
  for (double sample : block.outputs[0]) expected = std::fabs(sample) > std::fabs(expected) ? sample : expected;
  EXPECT_EQ(mInspect.OutputPeak(0), expected);
  EXPECT_NEAR(std::fabs(mInspect.OutputPeak(0)), 0.25, 1e-3);

  mInspect.ResetPeaks();
  Set(kInput, 0.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // -0.5 comes first and 0.5 only ties it, so the signed peak stays -0.5, and the NaN never
  // becomes the peak.
  Run(*mEffect, {{-0.5, nan, 0.5, -0.5}}, 1);
  EXPECT_EQ(mInspect.InputPeak(0), -0.5);
  Run(*mEffect, {{nan, 0.25}}, 1);
  EXPECT_EQ(mInspect.InputPeak(0), -0.5);  // peaks only ever rise
  // 0.6 beats |-0.5|, so the peak moves to it.
  Run(*mEffect, {{0.6}}, 1);
  EXPECT_EQ(mInspect.InputPeak(0), 0.6);
}

// The output must equal, bit for bit, the reference clipper's output times DbToGain(-3), with no
// oversampling in the path.
TEST_F(BlockProcessingTest, OutputIsTheClippedSignalTimesTheOutputGain) {
  Set(kOversampling, kOversamplingNone);
  Set(kLinkInOut, 0.0);
  Set(kOutput, -3.0);
  Set(kPositiveCeiling, -6.0);  // and the linked negative ceiling
  const std::vector<double> input = Sine(64, 0.9);
  AudioBlock block = Run(*mEffect, {input}, 1);

  std::vector<double> expected = input;
  ReferenceClipper(-6.0, -6.0).Process(expected.data(), 64);
  for (double& sample : expected) sample *= DbToGain(-3.0);
  EXPECT_EQ(block.outputs[0], expected);
  EXPECT_LT(mInspect.Clipper(0).GetMinimumGain(), 1.0);
}

TEST_F(BlockProcessingTest, DeltaIsClippedMinusDry) {
  Set(kOversampling, kOversamplingNone);
  Set(kLinkInOut, 0.0);
  Set(kOutput, 6.0);
  Set(kDelta, 1.0);

  // Nothing is clipped: what remains is the clipper's input offset, -1e-10, times the output gain.
  AudioBlock quiet = Run(*mEffect, {Sine(64, 0.1)}, 1);
  // The remainder is about -2e-10, and 1e-16 allows only rounding around it.
  for (double sample : quiet.outputs[0]) EXPECT_NEAR(sample, -1e-10 * DbToGain(6.0), 1e-16);

  // A ceiling of -12 dB is about 0.25, so the 0.9 sine is clipped and the delta is nonzero.
  Set(kPositiveCeiling, -12.0);
  mInspect.ResetPeaks();
  const std::vector<double> input = Sine(64, 0.9);
  AudioBlock clipped = Run(*mEffect, {input}, 1);
  std::vector<double> expected = input;
  ReferenceClipper(-12.0, -12.0).Process(expected.data(), 64);
  double peak = 0.0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The expected delta is the clipped signal minus the dry one, times the output gain; its
    // signed peak is taken the same way as the effect's.
    expected[i] = (expected[i] - input[i]) * DbToGain(6.0);
    if (std::fabs(expected[i]) > std::fabs(peak)) peak = expected[i];
  }
  EXPECT_EQ(clipped.outputs[0], expected);
  EXPECT_EQ(mInspect.OutputPeak(0), peak);
}

// Each effect is prepared for 16 frames, then gets 40. The whole block must equal a twin fed 16,
// 16 and 8 frames, and the cached size staying 16 shows no reconfiguration happened.
TEST_F(BlockProcessingTest, LongerBlockThanAnnouncedRunsInSegmentsWithoutOverrun) {
  for (int mode : {kOversamplingNone, kOversamplingGood, kOversamplingInsane}) {
    SCOPED_TRACE(mode);
    auto effect = CreateRunning();
    auto twin = CreateRunning();
    for (auto* e : {effect.get(), twin.get()}) {
      StoreParamValue(e->ParamAt(kOversampling), mode);
      e->ApplyParamChange(kOversampling, kSourceHost, -1);
      e->Reset(48000.0, 16);
    }
    const std::vector<double> input = Sine(40, 1.3);
    const AudioBlock whole = Run(*effect, {input, input}, 2);

    std::vector<double> segments;
    // Offsets 0, 16 and 32 give segments of 16, 16 and 8 frames.
    for (int offset = 0; offset < 40; offset += 16) {
      const std::vector<double> segment(input.begin() + offset, input.begin() + std::min(offset + 16, 40));
      const AudioBlock part = Run(*twin, {segment, segment}, 2);
      segments.insert(segments.end(), part.outputs[0].begin(), part.outputs[0].end());
    }
    EXPECT_EQ(whole.outputs[0], segments);
    EXPECT_EQ(QuorvaTrelixInspector(*effect).CachedBlockSize(), 16);  // no reconfiguration
  }
}

// Whatever the host announces, processing is prepared for at most kMaxBlockSize frames, and longer
// blocks come out as the same signal run in small blocks.
TEST_F(BlockProcessingTest, ABlockSizeBeyondTheMaximumIsPreparedForTheMaximum) {
  constexpr int kMax = IPlugProcessor::kMaxBlockSize;
  for (int mode : {kOversamplingNone, kOversamplingInsane}) {
    SCOPED_TRACE(mode);
    auto effect = CreateRunning();
    auto twin = CreateRunning();  // 64-frame blocks
    for (auto* e : {effect.get(), twin.get()}) {
      StoreParamValue(e->ParamAt(kOversampling), mode);
      e->ApplyParamChange(kOversampling, kSourceHost, -1);
    }
    // Announces sixteen times the maximum; BlockSize reports kMax.
    effect->Reset(48000.0, 16 * kMax);
    EXPECT_EQ(effect->BlockSize(), kMax);

    // Three maximum blocks plus 5 frames, so the long block also ends on a short remainder.
    const std::vector<double> input = Sine(3 * kMax + 5, 1.3);
    const AudioBlock whole = Run(*effect, {input, input}, 2);
    QuorvaTrelixInspector inspect(*effect);
    EXPECT_EQ(inspect.CachedBlockSize(), kMax);
    EXPECT_EQ(inspect.DryBuffers()[0].size(), static_cast<std::size_t>(kMax));

    std::vector<double> blocks;
    // 64-frame pieces, the twin's prepared size; the last piece takes whatever remains.
    for (std::size_t offset = 0; offset < input.size(); offset += 64) {
      const std::vector<double> part(input.begin() + static_cast<long>(offset),
                                     input.begin() + static_cast<long>(std::min(offset + 64, input.size())));
      const AudioBlock out = Run(*twin, {part, part}, 2);
      blocks.insert(blocks.end(), out.outputs[0].begin(), out.outputs[0].end());
    }
    EXPECT_EQ(whole.outputs[0], blocks);
  }
}

}  // namespace
}  // namespace qt
