/*
 * Checks how the effect picks and applies its oversampling. ChooseOversampling maps a mode and a
 * whole sample rate to two stage exponents, a total factor and a rounded latency. The fixture
 * drives a real instance through editor moves, Reset, ConfigureOversampling and Process, then
 * reads the prepared stages and dry buffers back through the inspector. A mode change only raises
 * a request: Reset or ConfigureOversampling reshapes the stages, and the tests show that a
 * processed block clears that request. A reconfiguration that yields the factors already running
 * leaves the buffers and the latency reports alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EffectFixture.h"
#include "effect/OversamplingChoice.h"
#include "platform/framework/HostLookup.h"

namespace qt {
namespace {

// Latencies: the chains delay by 5.148 (16x), 5.365 (32x) and 5.470 (256x) samples at DC.
TEST(OversamplingChoiceTest, FixedModes) {
  // None runs no stage, with a total of 1 and latency 0. The three fixed modes share the outer 16x
  // stage (exponent 4) and differ only in the inner exponent. Their DC delays of 5.148 to 5.470
  // samples all round to 5.
  EXPECT_EQ(ChooseOversampling(kOversamplingNone, 44100), (OversamplingChoice{0, 0, 1, 0}));
  EXPECT_EQ(ChooseOversampling(kOversamplingGood, 44100), (OversamplingChoice{4, 0, 16, 5}));
  EXPECT_EQ(ChooseOversampling(kOversamplingOptimal, 44100), (OversamplingChoice{4, 1, 32, 5}));
  EXPECT_EQ(ChooseOversampling(kOversamplingInsane, 44100), (OversamplingChoice{4, 4, 256, 5}));
}

// The total factor is the whole quotient 1536000 / rate. The table shows the exponents following
// from it: 32 or more gives 16x then 2x, 16 to 31 gives 16x alone, 8 to 15 gives 8x, 4 to 7 gives
// 4x, 2 or 3 gives 2x, and 1 gives none. At 44100 Hz, 1536000 / 44100 = 34.8, so the total is 34
// while the stages run at 16 x 2.
TEST(OversamplingChoiceTest, AutoKeepsTheInternalRateAtOrBelow1536kHz) {
  struct Row {
    int rate;
    OversamplingChoice choice;
  };
  // Latency is the chain's DC delay rounded to the nearest sample, so 4.580 gives 5 and 3.472
  // gives 3. The rate of 1 shows that the quotient itself is not capped.
  for (const Row& row : {
           Row{1, {4, 1, 1536000, 5}},
           Row{44100, {4, 1, 34, 5}},
           Row{48000, {4, 1, 32, 5}},
           Row{48001, {4, 0, 31, 5}},
           Row{88200, {4, 0, 17, 5}},
           Row{96000, {4, 0, 16, 5}},
           Row{128000, {3, 0, 12, 5}},  // 5.009
           Row{176400, {3, 0, 8, 5}},
           Row{192000, {3, 0, 8, 5}},
           Row{352800, {2, 0, 4, 5}},  // 4.580
           Row{384000, {2, 0, 4, 5}},
           Row{705600, {1, 0, 2, 3}},  // 3.472
           Row{768000, {1, 0, 2, 3}},
           Row{768001, {0, 0, 1, 0}},
           Row{1000000, {0, 0, 1, 0}},
           Row{2000000, {0, 0, 1, 0}},
           Row{0, {0, 0, 1, 0}},  // no usable rate: no oversampling, no division
           Row{-5, {0, 0, 1, 0}},
       }) {
    SCOPED_TRACE(row.rate);
    EXPECT_EQ(ChooseOversampling(kOversamplingAuto, row.rate), row.choice);
  }
}

class OversamplingConfigTest : public EffectTest {
 protected:
  // The instance is only initialized here; each test brings it to a rate and a block size with
  // Reset.
  OversamplingConfigTest() : mEffect(Create()), mInspect(*mEffect) { mEffect->Initialize(); }

  void SetMode(int mode) {
    // Oversampling is normalised linearly over 0 to 4, so mode 2 is moved to 0.5. The assert
    // confirms that the move landed on exactly that mode.
    mEffect->MoveParamInEditor(kOversampling, mode / 4.0);
    ASSERT_EQ(Value(*mEffect, kOversampling), mode);
  }

  // Outer and inner rate with the frames each was prepared for.
  std::vector<int> Shape() {
    const auto outer = QuorvaTrelixInspector::Measure(mInspect.Outer(), 1 << 16);
    const auto inner = QuorvaTrelixInspector::Measure(mInspect.Inner(), 1 << 16);
    return {outer.rate, outer.preparedFrames, inner.rate, inner.preparedFrames};
  }

  std::unique_ptr<QuorvaTrelix> mEffect;
  QuorvaTrelixInspector mInspect;
};

TEST_F(OversamplingConfigTest, EveryModeSetsFactorsBuffersAndLatency) {
  struct Row {
    int mode;
    std::vector<int> shape;  // outer rate, outer frames, inner rate, inner frames
    int total;
    int latency;
  };
  // The inner oversampler and the dry buffers hold one block: every callback gets one chunk of it.
  for (const Row& row : {Row{kOversamplingNone, {1, 100, 1, 100}, 1, 0},
                         Row{kOversamplingGood, {16, 100, 1, 100}, 16, 5},
                         Row{kOversamplingOptimal, {16, 100, 2, 100}, 32, 5},
                         Row{kOversamplingInsane, {16, 100, 16, 100}, 256, 5},
                         Row{kOversamplingAuto, {16, 100, 2, 100}, 34, 5}}) {
    SCOPED_TRACE(row.mode);
    SetMode(row.mode);
    // Reset applies the pending mode and prepares both stages for 100 frames at 44100 Hz.
    mEffect->Reset(44100.0, 100);
    EXPECT_EQ(Shape(), row.shape);
    // For Auto the total (34) is not outer times inner (32): it stays the whole quotient of the
    // rate.
    EXPECT_EQ(mInspect.TotalOversampling(), row.total);
    for (const auto& dry : mInspect.DryBuffers()) EXPECT_EQ(dry, std::vector<double>(100, 0.0));
    EXPECT_EQ(mEffect->Latency(), row.latency);
    EXPECT_EQ(mInspect.CachedSampleRate(), 44100);
    EXPECT_EQ(mInspect.CachedBlockSize(), 100);
    EXPECT_TRUE(mInspect.OversamplingChanged());  // only a block clears the request
  }
}

// Auto is the default mode, so the rate alone decides. 44100.7 counts as 44100, 0.5 truncates to 0
// and so gets no oversampling, and 700000 gives 1536000 / 700000 = 2.19, so 2x with latency 3.
TEST_F(OversamplingConfigTest, AutoFollowsTheSampleRate) {
  struct Row {
    double sampleRate;
    std::vector<int> shape;
    int total;
    int latency;
  };
  for (const Row& row : {Row{96000.0, {16, 64, 1, 64}, 16, 5}, Row{128000.0, {8, 64, 1, 64}, 12, 5},
                         Row{700000.0, {2, 64, 1, 64}, 2, 3}, Row{1e6, {1, 64, 1, 64}, 1, 0},
                         Row{2e6, {1, 64, 1, 64}, 1, 0}, Row{0.5, {1, 64, 1, 64}, 1, 0},
                         Row{44100.7, {16, 64, 2, 64}, 34, 5}}) {
    SCOPED_TRACE(row.sampleRate);
    mEffect->Reset(row.sampleRate, 64);
    EXPECT_EQ(Shape(), row.shape);
    EXPECT_EQ(mInspect.TotalOversampling(), row.total);
    EXPECT_EQ(mInspect.DryBuffers()[1].size(), 64u);
    EXPECT_EQ(mEffect->Latency(), row.latency);
  }
}

TEST_F(OversamplingConfigTest, RepeatedResetWithNothingNewChangesNothing) {
  mEffect->Reset(48000.0, 64);
  AudioBlock block(2, 64, 0.25);
  mEffect->Process(block.Inputs(), block.Outputs(), 64, 2);  // clears the request, fills the dry buffers
  const auto dry = mInspect.DryBuffers();
  ASSERT_NE(dry[0], std::vector<double>(dry[0].size(), 0.0));
  mEffect->ClearRecords();

  mEffect->ConfigureOversampling();
  // Nothing is rebuilt, so the dry buffers keep what the processed block left in them.
  mEffect->Reset(48000.7, 64);  // the same whole rate
  EXPECT_EQ(mInspect.DryBuffers(), dry);

  // A request whose mode comes out as the running factors ("Auto" at 48 kHz is 16x and 2x).
  SetMode(kOversamplingOptimal);
  mEffect->ConfigureOversampling();
  EXPECT_EQ(mInspect.DryBuffers(), dry);
  // The records were cleared before these calls, so an empty list means neither call reported a
  // latency.
  EXPECT_TRUE(mEffect->LatencyReports().empty());
}

TEST_F(OversamplingConfigTest, ResetReconfiguresForAPendingModeChangeAndKeepsTheRequest) {
  mEffect->Reset(48000.0, 64);
  AudioBlock block(2, 64, 0.25);
  mEffect->Process(block.Inputs(), block.Outputs(), 64, 2);
  ASSERT_FALSE(mInspect.OversamplingChanged());

  SetMode(kOversamplingNone);
  mEffect->ClearRecords();
  // The pending None request reshapes both stages to 1x, reports latency 0 and zeroes the dry
  // buffers. The request itself stays raised.
  mEffect->ConfigureOversampling();
  EXPECT_EQ(mEffect->LatencyReports(), std::vector<int>{0});
  EXPECT_EQ(Shape(), (std::vector<int>{1, 64, 1, 64}));
  for (const auto& dry : mInspect.DryBuffers()) EXPECT_EQ(dry, std::vector<double>(64, 0.0));
  EXPECT_TRUE(mInspect.OversamplingChanged());
}

TEST_F(OversamplingConfigTest, NewBlockSizeKeepsTheFactors) {
  SetMode(kOversamplingOptimal);
  mEffect->Reset(48000.0, 64);
  mEffect->Reset(48000.0, 256);
  // The factors stay at 16x and 2x while every prepared length follows the new block size of 256.
  EXPECT_EQ(Shape(), (std::vector<int>{16, 256, 2, 256}));
  EXPECT_EQ(mInspect.DryBuffers()[0].size(), 256u);
}

// A reconfiguring Reset reports a tail only after SetHost names this particular host. The first
// processed block clears the pending request, so the reports checked below come from the Resets
// alone.
TEST_F(OversamplingConfigTest, OneHostGetsAnEndlessTailOnEveryReconfiguration) {
  mEffect->Reset(48000.0, 64);
  AudioBlock block(2, 64);
  mEffect->Process(block.Inputs(), block.Outputs(), 64, 2);  // clears the pending request
  EXPECT_TRUE(mEffect->TailReports().empty());
  EXPECT_EQ(mEffect->TailLength(), 0);

  mEffect->SetHost("Logic Pro");
  mEffect->Reset(48000.0, 128);
  mEffect->Reset(48000.0, 128);  // early return: no second report
  // The new rate reconfigures, so it brings the second report.
  mEffect->Reset(44100.0, 128);
  EXPECT_EQ(mEffect->TailReports(), (std::vector<int>{16777215, 16777215}));
  EXPECT_EQ(mEffect->TailLength(), 16777215);
}

}  // namespace
}  // namespace qt
