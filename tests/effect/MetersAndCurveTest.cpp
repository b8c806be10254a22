#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EditorFixture.h"

namespace qt {
namespace {

class MetersAndCurveTest : public EditorTest {
 protected:
  void Process(std::vector<std::vector<double>> inputs) {
    AudioBlock block(static_cast<int>(inputs.size()), static_cast<int>(inputs[0].size()));
    block.inputs = std::move(inputs);
    for (std::size_t c = 0; c < block.inputs.size(); ++c) block.inputPointers[c] = block.inputs[c].data();
    mEffect->Process(block.Inputs(), block.Outputs(), static_cast<int>(block.inputs[0].size()),
                     static_cast<int>(block.inputs.size()));
  }

  // The calls of one tick, the opening's own calls taken away first.
  std::vector<PageCall> TickCalls() {
    TakeCalls();
    Tick();
    return TakeCalls();
  }

  static std::vector<double> Curve(const PageCall& call) {
    return nlohmann::json::parse(call.Payload()).get<std::vector<double>>();
  }
};

TEST_F(MetersAndCurveTest, CurveIsAHundredAccumulatedPointsOfTheFirstClipper) {
  Open();
  const std::vector<PageCall> calls = TickCalls();
  ASSERT_FALSE(calls.empty());
  ASSERT_EQ(calls[0].IntArg(0), 90);
  const std::vector<double> curve = Curve(calls[0]);
  ASSERT_EQ(curve.size(), 100u);
  // Defaults applied: a full-scale sample measures just above 0 dB, so only the first point bends.
  EXPECT_EQ(curve[0], -0.9990820042130331);
  EXPECT_EQ(curve[4], -0.9199999999999999);  // the accumulated x, not -0.92
  EXPECT_NEAR(curve[50], 6.2e-16, 1e-17);    // not 0
  EXPECT_NEAR(curve[99], 0.98, 1e-14);
}

TEST_F(MetersAndCurveTest, OneCurvePerChangeOfTheClipperAndNoneForTheGains) {
  Open();
  TickCalls();
  for (const double ceiling : {-3.0, -6.0, -9.0}) Set(kPositiveCeiling, ceiling);
  std::vector<PageCall> calls = TickCalls();
  ASSERT_EQ(calls[0].IntArg(0), 90);
  EXPECT_EQ(Curve(calls[0])[0], -QuorvaTrelixInspector(*mEffect).Clipper(0).ComputeGain(-1.0));  // the last ceiling
  EXPECT_NE(TickCalls()[0].name, "SAMFD");  // nothing new

  Set(kInput, 6.0);
  EXPECT_NE(TickCalls()[0].name, "SAMFD");

  // Closed, a change still clears the flag; the next opening marks the curve again.
  mEffect->CloseEditor();
  Set(kPositiveCeiling, -1.0);
  Tick();
  Open();
  EXPECT_EQ(TickCalls()[0].IntArg(0), 90);
}

TEST_F(MetersAndCurveTest, LevelsAndGainReductionPerProcessedChannel) {
  Open();
  EXPECT_EQ(Names(TickCalls()), "SAMFD SCVFD");  // no block yet: the curve and the gain reduction 0
  TakeCalls();
  Tick();
  EXPECT_EQ(TakeCalls().back().args, (std::vector<std::string>{"104", "0.000000"}));

  Set(kOversampling, kOversamplingNone);
  Set(kPositiveCeiling, -6.0);
  Process({{-0.5, 0.25, 0.0}, {0.0005, 2.0, 0.0}});
  const double smallestGain = std::min(QuorvaTrelixInspector(*mEffect).Clipper(0).GetMinimumGain(),
                                       QuorvaTrelixInspector(*mEffect).Clipper(1).GetMinimumGain());
  std::vector<PageCall> meters = TickCalls();
  ASSERT_EQ(Names(meters), "SAMFD SCVFD SCVFD SCVFD SCVFD SCVFD");  // the new ceiling's curve first
  meters.erase(meters.begin());
  std::vector<int> tags;
  for (const PageCall& call : meters) tags.push_back(call.IntArg(0));
  EXPECT_EQ(tags, (std::vector<int>{100, 102, 101, 103, 104}));
  EXPECT_EQ(meters[0].args[1], "-6.020600");  // the signed peak -0.5, as a level
  EXPECT_EQ(meters[2].args[1], "6.020600");   // 2.0 is above full scale
  EXPECT_LT(std::stod(meters[3].args[1]), -5.9);  // clipped to the -6 dB ceiling
  EXPECT_EQ(meters[4].args[1], std::to_string(std::fabs(std::log(smallestGain) * 8.685889638065037)));
  std::vector<std::vector<std::string>> args;
  // The peaks were taken: silence since then.
  args.clear();
  for (const PageCall& call : TickCalls()) args.push_back(call.args);
  EXPECT_EQ(args.at(0), (std::vector<std::string>{"100", "-60.000000"}));

  Process({{0.5, -0.25}});  // mono
  EXPECT_EQ(Names(TickCalls()), "SCVFD SCVFD SCVFD");
}

// An infinite input sample is the loudest peak there is and its gain is 0: the page still gets
// numbers, the highest level and reduction there are, and finite samples keep their exact texts.
TEST_F(MetersAndCurveTest, InfiniteSamplesStillSendNumbers) {
  Open();
  Set(kOversampling, kOversamplingNone);
  const double inf = std::numeric_limits<double>::infinity();
  Process({{0.5, inf}, {-inf, std::numeric_limits<double>::quiet_NaN()}});
  TickCalls();
  Process({{0.5, std::numeric_limits<double>::max()}, {0.0, 0.25}});
  std::vector<PageCall> calls = TickCalls();
  ASSERT_EQ(Names(calls), "SCVFD SCVFD SCVFD SCVFD SCVFD");
  const std::string loudest = calls[0].args[1];
  EXPECT_EQ(calls[2].args[1], "-12.041200");

  Process({{0.5, inf}, {-inf, std::numeric_limits<double>::quiet_NaN()}});
  calls = TickCalls();
  ASSERT_EQ(Names(calls), "SCVFD SCVFD SCVFD SCVFD SCVFD");
  for (const PageCall& call : calls) EXPECT_TRUE(std::isfinite(std::stod(call.args[1]))) << call.args[1];
  EXPECT_EQ(calls[0].args[1], loudest);  // the level of the largest finite sample
  EXPECT_EQ(calls[2].args[1], loudest);
  EXPECT_EQ(calls[4].args[1], loudest);  // a gain of 0
}

// No tick runs while the editor is closed: what was collected meanwhile is let go at the opening,
// and the first tick shows only the open editor's time.
TEST_F(MetersAndCurveTest, AnOpeningShowsNoPeaksFromWhileTheEditorWasClosed) {
  mEffect->CloseEditor();
  Process({{-0.5, 0.25}, {0.5, 0.0}});
  Open();
  const std::vector<PageCall> calls = TickCalls();
  ASSERT_EQ(Names(calls), "SAMFD SCVFD SCVFD SCVFD SCVFD SCVFD");  // the curve, marked by the opening
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(calls[i].args[1], "-60.000000") << calls[i].args[0];
}

}  // namespace
}  // namespace qt
