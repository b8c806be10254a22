/*
 * Checks how parameter changes spread. A leader (positive knee width, positive ceiling, input)
 * copies its value into its follower while the matching link switch is on. That copy happens
 * nested inside the leader's own ApplyParamChange, and the host is told the follower's normalised
 * value. Changes also update the clippers, the gains, the curve flag and the oversampling request.
 * Followers take the value rebuilt from its normalised form, so exact floating-point results are
 * pinned. SendLinkedParamToEditor mirrors the same links to an open editor page, and out-of-range
 * indices are ignored by both entry points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EffectFixture.h"
#include "tests/support/RecordedEditor.h"
#include "effect/GainConversion.h"

namespace qt {
namespace {

// The effect with a log of how its change notices nest.
class NestingLog : public QuorvaTrelix {
 public:
  using QuorvaTrelix::QuorvaTrelix;

  // The base call is wrapped between log entries, so a follower's change shows as an enter/leave
  // pair nested inside its leader's pair.
  void ApplyParamChange(int paramIdx, ParamChangeSource source, int sampleOffset) override {
    log.push_back("enter " + std::to_string(paramIdx));
    QuorvaTrelix::ApplyParamChange(paramIdx, source, sampleOffset);
    log.push_back("leave " + std::to_string(paramIdx));
  }

  std::vector<std::string> log;
};

class ParamChangesTest : public RunningEffectTest {};

// Gain of a probe sample on each side of each clipper, compared with a clipper set up alone.
void ExpectClippersAt(const QuorvaTrelixInspector& inspect, double positiveWidth, double negativeWidth,
                      double positiveCeiling, double negativeCeiling) {
  // The ratio is fixed at 1000. Each channel's clipper must give bit-identical gains at probes
  // inside, near and at the ceiling on both polarities.
  ChannelClipper expected;
  expected.SetRatio(1000.0);
  expected.SetPositiveKneeWidth(positiveWidth);
  expected.SetNegativeKneeWidth(negativeWidth);
  expected.SetPositiveCeiling(positiveCeiling);
  expected.SetNegativeCeiling(negativeCeiling);
  for (int c = 0; c < 2; ++c) {
    for (double x : {0.3, -0.3, 0.7, -0.7, 1.0, -1.0}) {
      EXPECT_EQ(inspect.Clipper(c).ComputeGain(x), expected.ComputeGain(x)) << "channel " << c << " x " << x;
    }
  }
}

TEST_F(EffectTest, FollowerChangeCompletesInsideTheLeadersCall) {
  NestingLog effect(InstanceInfo{&mLoop});
  effect.Initialize();
  effect.log.clear();
  effect.ClearRecords();
  // Knee width runs over 0 to 30 dB, so 0.2 normalised is 6 dB. The log shows index 1 entered and
  // left before index 0 returned.
  effect.MoveParamInEditor(kPositiveKneeWidth, 0.2);  // 6 dB

  EXPECT_EQ(effect.log, (std::vector<std::string>{"enter 0", "enter 1", "leave 1", "leave 0"}));
  EXPECT_EQ(Value(effect, kNegativeKneeWidth), 6.0);
  const auto told = effect.HostParamChanges();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].paramIdx, kPositiveKneeWidth);
  EXPECT_EQ(told[1].paramIdx, kNegativeKneeWidth);
  EXPECT_EQ(told[1].normalized, 0.2);
  ExpectClippersAt(QuorvaTrelixInspector(effect), 6.0, 6.0, 0.0, 0.0);
}

TEST_F(ParamChangesTest, LeadersMoveTheirFollowersOnlyWhileLinked) {
  struct Link {
    int leader, follower, link;
    double value;
  };
  for (const Link& l : {Link{kPositiveKneeWidth, kNegativeKneeWidth, kLinkKnee, 6.0},
                        Link{kPositiveCeiling, kNegativeCeiling, kLinkCeiling, -6.0},
                        Link{kInput, kOutput, kLinkInOut, 6.0}}) {
    SCOPED_TRACE(l.leader);
    // Input and output are linked inversely: the output takes the negated input, so +6 dB in gives
    // -6 dB out.
    const double followerValue = l.leader == kInput ? -l.value : l.value;

    mInspect.SetCurveDirty(false);
    Set(l.leader, l.value);
    EXPECT_EQ(Value(*mEffect, l.follower), followerValue);
    // Only the knee and ceiling links reshape the curve; the gain link leaves the curve flag
    // clear.
    EXPECT_EQ(mInspect.CurveDirty(), l.leader != kInput);

    // A follower never moves its leader.
    Set(l.follower, 0.5 * followerValue);
    EXPECT_EQ(Value(*mEffect, l.leader), l.value);

    // Switching the link off changes no value, but the curve is still redrawn for the shape links.
    mInspect.SetCurveDirty(false);
    mEffect->ClearRecords();
    Set(l.link, 0.0);
    EXPECT_EQ(Value(*mEffect, l.follower), 0.5 * followerValue);
    EXPECT_TRUE(mEffect->HostParamChanges().empty());
    EXPECT_EQ(mInspect.CurveDirty(), l.leader != kInput);

    Set(l.leader, 0.0);
    EXPECT_EQ(Value(*mEffect, l.follower), 0.5 * followerValue);

    // Switching it on copies the leader at that moment.
    Set(l.leader, l.value);
    Set(l.link, 1.0);
    // The comparison is near, not equal, because the copy passes through normalisation.
    EXPECT_NEAR(Value(*mEffect, l.follower), followerValue, 1e-12);
  }
}

TEST_F(ParamChangesTest, ShapeParametersReachBothClippers) {
  // With both shape links off, each of the four shape parameters reaches the clippers on its own.
  Set(kLinkKnee, 0.0);
  Set(kLinkCeiling, 0.0);
  Set(kPositiveKneeWidth, 6.0);
  ExpectClippersAt(mInspect, 6.0, 0.0, 0.0, 0.0);
  Set(kNegativeKneeWidth, 3.0);
  Set(kPositiveCeiling, -3.0);
  Set(kNegativeCeiling, -9.0);
  ExpectClippersAt(mInspect, 6.0, 3.0, -3.0, -9.0);
}

TEST_F(ParamChangesTest, FollowerTakesTheValueRebuiltFromItsNormalisedForm) {
  Set(kInput, -14.9);
  // The follower gets +14.9, normalised as (14.9 + 15) / 30 and rebuilt, which lands at
  // 14.899999999999999. The output gain uses that rebuilt value.
  EXPECT_EQ(Value(*mEffect, kOutput), 14.899999999999999);
  EXPECT_EQ(mInspect.OutputGain(), DbToGain(14.899999999999999));

  Set(kPositiveKneeWidth, 1.9);
  // 1.9 / 30 multiplied back by 30 gives 1.8999999999999997.
  EXPECT_EQ(Value(*mEffect, kNegativeKneeWidth), 1.8999999999999997);

  Set(kInput, 6.0);
  EXPECT_EQ(Value(*mEffect, kOutput), -6.0);
  EXPECT_EQ(mInspect.InputGain(), std::exp(6.0 * 0.1151292546497));
  EXPECT_EQ(mInspect.OutputGain(), std::exp(-6.0 * 0.1151292546497));

  Set(kInput, 0.0);
  EXPECT_EQ(Value(*mEffect, kOutput), 0.0);
  // Negating 0 would give -0.0; the follower must hold +0.
  EXPECT_FALSE(std::signbit(Value(*mEffect, kOutput)));

  // The host hears the follower's normalised value.
  mEffect->ClearRecords();
  Set(kInput, 6.0);
  const auto told = mEffect->HostParamChanges();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].paramIdx, kOutput);
  // An output of -6 normalises to (-6 + 15) / 30 = 0.3, and only the follower's notice is
  // recorded.
  EXPECT_EQ(told[0].normalized, 0.3);
}

TEST_F(ParamChangesTest, SwitchingLinkInOutOnInvertsTheInputGain) {
  // With the link off, input and output are set apart. Switching it on replaces the output with
  // the inverse of the input's gain.
  Set(kLinkInOut, 0.0);
  Set(kInput, 15.0);
  Set(kOutput, 3.0);
  Set(kLinkInOut, 1.0);
  // Through exp, 1/x and ln the output lands a few ulps away from -15.
  const double output = Value(*mEffect, kOutput);
  EXPECT_NEAR(output, -14.9999999999997, 1e-12);
  EXPECT_NE(output, -15.0);
  EXPECT_EQ(mInspect.OutputGain(), DbToGain(output));  // the follower's own change came last

  Set(kLinkInOut, 0.0);
  // Switching the link off keeps the follower's last value.
  EXPECT_EQ(Value(*mEffect, kOutput), output);

  // The output moved with the link on: the input stays, the gain follows the output alone.
  Set(kLinkInOut, 1.0);
  Set(kOutput, -2.0);
  // Moving the follower leaves the leader at 15 dB, and the output gain follows the output's own
  // value.
  EXPECT_EQ(Value(*mEffect, kInput), 15.0);
  EXPECT_EQ(mInspect.OutputGain(), DbToGain(-2.0));
}

// Both switches count as on from normalised 0.5 upward, so 0.4999 stays off.
TEST_F(ParamChangesTest, SwitchesTurnOnAtOneHalf) {
  struct Case {
    int paramIdx;
    double normalized;
    bool on;
  };
  for (const Case& c : {Case{kDelta, 0.5, true}, Case{kDelta, 0.4999, false}, Case{kBypass, 0.5, true},
                        Case{kBypass, 0.4999, false}, Case{kDelta, 1.0, true}, Case{kBypass, 0.0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.paramIdx << " at " << c.normalized);
    mEffect->MoveParamInEditor(c.paramIdx, c.normalized);
    EXPECT_EQ(c.paramIdx == kDelta ? mInspect.Delta() : mInspect.Bypass(), c.on);
  }
}

TEST_F(ParamChangesTest, OnlyShapeParametersMarkTheCurveAndOversamplingAlwaysRequestsAReset) {
  for (int i = 0; i < kParamCount; ++i) {
    SCOPED_TRACE(i);
    mInspect.SetCurveDirty(false);
    mInspect.SetOversamplingChanged(false);
    // Indices 0 through kLinkCeiling (knees, ceilings and their links) mark the curve.
    // Oversampling raises its request even for an unchanged value, and no other index does either.
    mEffect->ApplyParamChange(i, kSourceHost, -1);  // unchanged values, applied again
    EXPECT_EQ(mInspect.CurveDirty(), i <= kLinkCeiling);
    EXPECT_EQ(mInspect.OversamplingChanged(), i == kOversampling);
  }
}

TEST_F(ParamChangesTest, IndicesOutsideTheParametersChangeNothing) {
  mEffect->ClearRecords();
  mInspect.SetCurveDirty(false);
  mInspect.SetOversamplingChanged(false);
  const auto before = Values(*mEffect);
  // -1, kParamCount and 1000 pass through both entry points without changing any value, flag or
  // host record.
  for (int i : {-1, static_cast<int>(kParamCount), 1000}) {
    mEffect->ApplyParamChange(i, kSourceHost, -1);
    mEffect->SendLinkedParamToEditor(i, kSourceHost);
  }
  EXPECT_EQ(Values(*mEffect), before);
  EXPECT_FALSE(mInspect.CurveDirty());
  EXPECT_FALSE(mInspect.OversamplingChanged());
  EXPECT_TRUE(mEffect->HostParamChanges().empty());
}

TEST_F(ParamChangesTest, PageHearsTheFollowerOfALinkedLeaderOrSwitch) {
  mEffect->SendLinkedParamToEditor(kPositiveCeiling, kSourceEditor);  // no page open: nothing to send to
  RecordingWebView& page = test::OpenRecordedEditor(*mEffect);
  Set(kPositiveCeiling, -15.0);
  Set(kInput, 3.0);
  // Each follower is sent twice, once for its leader and once for its link switch. Index 1 is sent
  // at 0 (knee width 0), index 4 at 0.5 (-15 dB on -30 to 0) and index 7 at 0.4 (output -3 dB on
  // -15 to 15).
  for (int i = 0; i < kParamCount; ++i) mEffect->SendLinkedParamToEditor(i, kSourceEditor);
  EXPECT_EQ(test::Scripts(page),
            (std::vector<std::string>{"SPVFD(1, 0.000000)", "SPVFD(1, 0.000000)", "SPVFD(4, 0.500000)",
                                      "SPVFD(4, 0.500000)", "SPVFD(7, 0.400000)", "SPVFD(7, 0.400000)"}));

  page.TakeCommands();
  Set(kLinkKnee, 0.0);
  Set(kLinkCeiling, 0.0);
  Set(kLinkInOut, 0.0);
  for (int i = 0; i < kParamCount; ++i) mEffect->SendLinkedParamToEditor(i, kSourceEditor);
  // With every link off, no index sends a follower.
  EXPECT_TRUE(test::Scripts(page).empty());
}

}  // namespace
}  // namespace qt
