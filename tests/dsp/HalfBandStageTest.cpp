/*
 * Tests the half-band stages that double or halve the sample rate, each built from a span over one
 * coefficient table. The tables are pinned bit for bit, and short impulse responses are traced by
 * hand through each path's sections with exact arithmetic. A coefficient count the constructors
 * refuse is checked. Every table then runs through both stages as a parameterised suite: a
 * constant 1 must settle within a per-set tolerance of 1, and ClearState after arbitrary input
 * must give the same output as a new stage.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/HalfBandCoefficients.h"
#include "dsp/HalfBandDownStage.h"
#include "dsp/HalfBandUpStage.h"

namespace qt {
namespace {

// Comparing bit patterns through std::bit_cast pins each listed table entry exactly, so a change
// even in a coefficient's last bit fails, and the streamed value shows which entry differs.
TEST(HalfBandCoefficients, EveryValueHasItsExactBits) {
  struct Case {
    double value;
    std::uint64_t bits;
  };
  const Case cases[] = {
      {kHalfBandBaseTo2x[0], 0x3FA2C7EAF8527168}, {kHalfBandBaseTo2x[1], 0x3FC17A647F1203E1},
      {kHalfBandBaseTo2x[2], 0x3FD19391163E929B}, {kHalfBandBaseTo2x[3], 0x3FDB14B3FEE4243A},
      {kHalfBandBaseTo2x[4], 0x3FE1F48541A704BD}, {kHalfBandBaseTo2x[5], 0x3FE5AE68788BD0BD},
      {kHalfBandBaseTo2x[6], 0x3FE8A1B9A059C7AF}, {kHalfBandBaseTo2x[7], 0x3FEAE06034DF5337},
      {kHalfBandBaseTo2x[8], 0x3FEC8D668F1A8617}, {kHalfBandBaseTo2x[9], 0x3FEDCF31159C9881},
      {kHalfBandBaseTo2x[10], 0x3FEEC97A819E334B}, {kHalfBandBaseTo2x[11], 0x3FEF9C3113D809D3},
      {kHalfBand2xTo4x[0], 0x3FA573211B0EC15C},   {kHalfBand2xTo4x[1], 0x3FC59EA11AA14B18},
      {kHalfBand2xTo4x[2], 0x3FD8FEF29CB30041},   {kHalfBand2xTo4x[3], 0x3FE7CDFE74CE4A47},
      {kHalfBand4xTo8x[0], 0x3FAC8B1751C26614},   {kHalfBand4xTo8x[1], 0x3FCF1C4D347B563A},
      {kHalfBand4xTo8x[2], 0x3FE4B1C2605A5FB4},   {kHalfBand8xTo16x[0], 0x3FBB6FFB497AF345},
      {kHalfBand8xTo16x[1], 0x3FE0FD40192E7E96},
  };
  for (const Case& c : cases) EXPECT_EQ(std::bit_cast<std::uint64_t>(c.value), c.bits) << c.value;
}

// With two coefficients each path has a single section, and a section with coefficient a answers
// an impulse with a, then 1 - a*a. The up stage's even outputs carry path 0 (a0) and its odd
// outputs path 1 (a1), so the impulse and the zero after it give a0, a1, 1 - a0*a0, 1 - a1*a1.
TEST(HalfBandStage, TwoCoefficientImpulseResponsesRunEachPathOnItsOwnSamples) {
  const double a0 = kHalfBand8xTo16x[0];
  const double a1 = kHalfBand8xTo16x[1];

  HalfBandUpStage up(kHalfBand8xTo16x);
  const double upIn[] = {1.0, 0.0};
  double upOut[4] = {};
  up.Upsample(upIn, upOut, 2);
  EXPECT_EQ(upOut[0], a0);
  EXPECT_EQ(upOut[1], a1);
  EXPECT_EQ(upOut[2], 1 - a0 * a0);
  EXPECT_EQ(upOut[3], 1 - a1 * a1);

  // The earlier sample of each pair enters path 1.
  HalfBandDownStage down(kHalfBand8xTo16x);
  const double downIn[] = {1.0, 0.0, 0.0, 0.0};
  double downOut[2] = {};
  down.Downsample(downIn, downOut, 2);
  // Path 0 sees only zeros here, so each output is half of path 1's response: 0.5*a1, then 0.5*(1
  // - a1*a1).
  EXPECT_EQ(downOut[0], a1 * 0.5);
  EXPECT_EQ(downOut[1], (1 - a1 * a1) * 0.5);
}

// With three coefficients, the path behind the even outputs holds sections 0 and 2. The expected
// doubles follow section 0 first and section 2 second, step by step, so EXPECT_EQ fails if the
// order differs.
TEST(HalfBandStage, APathChainsItsSectionsInIncreasingOrder) {
  const double a0 = kHalfBand4xTo8x[0];
  const double a2 = kHalfBand4xTo8x[2];
  HalfBandUpStage up(kHalfBand4xTo8x);
  const double in[] = {1.0, 0.0};
  double out[4] = {};
  up.Upsample(in, out, 2);
  // The impulse leaves section 0 as a0, and section 2 scales that by a2.
  EXPECT_EQ(out[0], a0 * a2);
  const double section0 = (0.0 - a0) * a0 + 1.0;  // second sample through section 0
  EXPECT_EQ(out[2], (section0 - a0 * a2) * a2 + a0);  // then through section 2
}

// Both constructors refuse five coefficients with std::invalid_argument; the shown tables have 12,
// 4, 3 and 2.
TEST(HalfBandStage, RejectsACoefficientCountWithoutAKernel) {
  const double five[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
  EXPECT_THROW(HalfBandUpStage{std::span<const double>(five)}, std::invalid_argument);
  EXPECT_THROW(HalfBandDownStage{std::span<const double>(five)}, std::invalid_argument);
}

// One coefficient table with the bounds the constant-input test allows it; PrintTo makes gtest
// print a failing case by its name rather than by its bytes.
struct SetCase {
  const char* name;
  friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }
  std::span<const double> coefficients;
  int settledAfter;        // input samples after which the output no longer moves away from 1
  double upTolerance;      // in steps of 2^-53, the spacing just below 1.0
  double downTolerance;
};

// The short sets settle on exactly 1. In the long set the sections closest to the unit circle (a near
// 0.99) round into a small limit cycle around 1 instead: 4 values within 48 steps on the up stage's
// outputs, 2 within 33 on the down stage's.
const SetCase kSets[] = {
    {"BaseTo2x", kHalfBandBaseTo2x, 8192, 48, 33},
    {"2xTo4x", kHalfBand2xTo4x, 512, 0, 0},
    {"4xTo8x", kHalfBand4xTo8x, 512, 0, 0},
    {"8xTo16x", kHalfBand8xTo16x, 512, 0, 0},
};

// Runs each TEST_P once for every entry of kSets.
class HalfBandStageSets : public testing::TestWithParam<SetCase> {};

// With n = 2*settledAfter, both stages check as many outputs after the settling point as before
// it. For 2xTo4x (512), n = 1024: the up stage turns 1024 ones into 2048 outputs and checks 1024
// to 2047, and the down stage turns 2048 ones into 1024 outputs and checks 512 to 1023.
TEST_P(HalfBandStageSets, ConstantOneSettlesOnOneOnEveryOutput) {
  const SetCase& set = GetParam();
  // A tolerance of 0 demands exactly 1.0; BaseTo2x's 48 allows |out - 1| up to 48 * 2^-53.
  const double step = std::ldexp(1.0, -53);
  const int n = 2 * set.settledAfter;
  // 2n ones, because the down stage reads two inputs per output; the up stage reads only the first
  // n.
  const std::vector<double> ones(2 * n, 1.0);

  HalfBandUpStage up(set.coefficients);
  std::vector<double> upOut(2 * n);
  up.Upsample(ones.data(), upOut.data(), n);
  for (int i = 2 * set.settledAfter; i < 2 * n; ++i) {
    // ASSERT stops at the first stray output instead of reporting thousands.
    ASSERT_LE(std::fabs(upOut[i] - 1.0), set.upTolerance * step) << "output " << i;
  }

  HalfBandDownStage down(set.coefficients);
  std::vector<double> downOut(n);
  down.Downsample(ones.data(), downOut.data(), n);
  for (int i = set.settledAfter; i < n; ++i) {
    ASSERT_LE(std::fabs(downOut[i] - 1.0), set.downTolerance * step) << "output " << i;
  }
}

// History is an offset sine that leaves every section holding nonzero state. The probe is an
// impulse at 0 followed by a cosine. Vector equality compares every double exactly, so the cleared
// stage must match the new one bit for bit.
TEST_P(HalfBandStageSets, ClearStateRespondsLikeAFreshStage) {
  const std::span<const double> set = GetParam().coefficients;
  std::vector<double> history(64);
  std::vector<double> probe(64);
  for (int i = 0; i < 64; ++i) {
    history[i] = std::sin(0.7 * i) + 0.25;
    probe[i] = i == 0 ? 1.0 : std::cos(0.3 * i);
  }

  HalfBandUpStage usedUp(set);
  HalfBandUpStage freshUp(set);
  // Holds the up stage's 128 outputs for 64 inputs, and later the down stage's 32.
  std::vector<double> scratch(128);
  usedUp.Upsample(history.data(), scratch.data(), 64);
  usedUp.ClearState();
  std::vector<double> fromUsed(128);
  std::vector<double> fromFresh(128);
  usedUp.Upsample(probe.data(), fromUsed.data(), 64);
  freshUp.Upsample(probe.data(), fromFresh.data(), 64);
  EXPECT_EQ(fromUsed, fromFresh);

  HalfBandDownStage usedDown(set);
  HalfBandDownStage freshDown(set);
  // 32 outputs consume all 64 history samples.
  usedDown.Downsample(history.data(), scratch.data(), 32);
  usedDown.ClearState();
  // Resizes both to 32 so the comparison covers exactly the down stage's outputs.
  fromUsed.assign(32, 0.0);
  fromFresh.assign(32, 0.0);
  usedDown.Downsample(probe.data(), fromUsed.data(), 32);
  freshDown.Downsample(probe.data(), fromFresh.data(), 32);
  EXPECT_EQ(fromUsed, fromFresh);
}

// The name generator gives each instance its SetCase name, as in
// AllSets/HalfBandStageSets.ConstantOneSettlesOnOneOnEveryOutput/2xTo4x.
INSTANTIATE_TEST_SUITE_P(AllSets, HalfBandStageSets, testing::ValuesIn(kSets),
                         [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qt
