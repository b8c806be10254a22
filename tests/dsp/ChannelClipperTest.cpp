#include "dsp/ChannelClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qt {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Level the estimator reads for a magnitude of 0: frexp gives m = 0, E = 0, so only the constant
// term of the cubic remains.
constexpr double kSilenceLevelDb = -18.86834662916136;

// The clipper as the effect sets it up: ratio 1000, then both sides at the given ceiling and width.
ChannelClipper MakeClipper(double ceiling, double width) {
  ChannelClipper clipper;
  clipper.SetRatio(1000);
  clipper.SetPositiveKneeWidth(width);
  clipper.SetNegativeKneeWidth(width);
  clipper.SetPositiveCeiling(ceiling);
  clipper.SetNegativeCeiling(ceiling);
  return clipper;
}

TEST(ChannelClipperTest, OnlyNegativeSamplesTakeTheNegativeSide) {
  // The positive side clips hard at -30 dB, the negative side never reduces at +30 dB.
  ChannelClipper clipper = MakeClipper(0.0, 0.0);
  clipper.SetPositiveCeiling(-30.0);
  clipper.SetNegativeCeiling(30.0);

  struct Case {
    double x;
    bool positiveSide;
  };
  for (const Case& c : {Case{0.5, true}, Case{-0.5, false}, Case{+0.0, true}, Case{-0.0, true}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(clipper.ComputeGain(c.x) < 1.0, c.positiveSide);
  }
  // A NaN takes the positive side but its level is NaN, which compares false everywhere.
  EXPECT_EQ(clipper.ComputeGain(kNaN), 1.0);
}

TEST(ChannelClipperTest, SilenceIsReadAtTheCubicsConstantTerm) {
  ChannelClipper justAbove = MakeClipper(kSilenceLevelDb + 0.01, 0.0);
  EXPECT_EQ(justAbove.ComputeGain(0.0), 1.0);

  // One dB below: the hard knee reduces by 0.999 dB.
  ChannelClipper below = MakeClipper(kSilenceLevelDb - 1.0, 0.0);
  EXPECT_NEAR(below.ComputeGain(0.0), std::pow(10.0, -0.999 / 20), 1e-12);
  EXPECT_EQ(below.ComputeGain(-0.0), below.ComputeGain(0.0));
}

TEST(ChannelClipperTest, HardKneeGoldenGains) {
  // Ceilings 0 dB, widths 0: levels -6.0126, +0.007985 and +6.0286 dB for 0.5, 1 and 2 (reference values
  // computed independently from the estimator and 10^(g/20)).
  ChannelClipper clipper = MakeClipper(0.0, 0.0);
  struct Case {
    double magnitude;
    double gain;
  };
  for (const Case& c : {Case{0.5, 1.0}, Case{1.0, 0.9990820042130331}, Case{2.0, 0.4998873775744221}}) {
    SCOPED_TRACE(c.magnitude);
    EXPECT_DOUBLE_EQ(clipper.ComputeGain(c.magnitude), c.gain);
    EXPECT_EQ(clipper.ComputeGain(-c.magnitude), clipper.ComputeGain(c.magnitude));
  }
}

TEST(ChannelClipperTest, SoftKneeAndFreshClipperGoldenGains) {
  // Knee from -9 to -3 dB: 0.5 reads -6.0126 dB, inside it, for about -0.7430 dB of reduction.
  ChannelClipper knee;
  knee.SetRatio(1000);
  knee.SetPositiveKneeWidth(6.0);
  knee.SetPositiveCeiling(-6.0);
  EXPECT_DOUBLE_EQ(knee.ComputeGain(0.5), 0.9180194626688346);

  // Untouched: slope 1, ceilings 0, knees -3 to +3 dB.
  const ChannelClipper fresh;
  EXPECT_DOUBLE_EQ(fresh.ComputeGain(1.0), 0.916853828652597);
}

TEST(ChannelClipperTest, KneeEdgesUseStrictComparisons) {
  // The level of 0.5; moving a ceiling by 1 dB within one binade keeps the knee edges exact.
  constexpr double kLevel = -6.012614655816747;

  ChannelClipper atLow;
  atLow.SetRatio(1000);
  atLow.SetPositiveKneeWidth(2.0);
  atLow.SetPositiveCeiling(kLevel + 1.0);  // knee low == kLevel
  EXPECT_EQ(atLow.ComputeGain(0.5), 1.0);

  ChannelClipper atHigh;
  atHigh.SetRatio(1000);
  atHigh.SetPositiveKneeWidth(2.0);
  atHigh.SetPositiveCeiling(kLevel - 1.0);  // knee high == kLevel: straight line, -1 dB x 0.999
  EXPECT_NEAR(atHigh.ComputeGain(0.5), std::pow(10.0, -0.999 / 20), 1e-12);
}

TEST(ChannelClipperTest, SettersRecomputeOnlyTheirOwnSide) {
  ChannelClipper clipper = MakeClipper(0.0, 0.0);
  clipper.SetNegativeKneeWidth(20.0);
  clipper.SetNegativeCeiling(-20.0);
  // The positive side still clips hard at 0 dB; the negative one has a wide knee starting at -30 dB.
  EXPECT_EQ(clipper.ComputeGain(0.5), 1.0);
  EXPECT_LT(clipper.ComputeGain(-0.05), 1.0);
}

TEST(ChannelClipperTest, ProcessSubtractsTheOffsetAndTracksTheSmallestGain) {
  ChannelClipper clipper = MakeClipper(0.0, 0.0);
  std::vector<double> samples{0.25, 2.0, -4.0, 1.0};
  const std::vector<double> input = samples;
  clipper.Process(samples.data(), static_cast<int>(samples.size()));

  double smallest = 1.0;
  for (size_t i = 0; i < input.size(); ++i) {
    const double v = input[i] - 1e-10;
    const double gain = clipper.ComputeGain(v);
    smallest = std::min(smallest, gain);
    EXPECT_EQ(samples[i], v * gain) << i;
  }
  EXPECT_EQ(clipper.GetMinimumGain(), smallest);
  EXPECT_LT(smallest, 0.26);  // -4.0 is limited to about 0 dB

  clipper.Process(samples.data(), 0);
  EXPECT_EQ(clipper.GetMinimumGain(), 1.0);
}

TEST(ChannelClipperTest, NaNSamplePassesWithoutLoweringTheMinimum) {
  ChannelClipper clipper = MakeClipper(0.0, 0.0);
  double samples[] = {kNaN, 0.5};
  clipper.Process(samples, 2);
  EXPECT_TRUE(std::isnan(samples[0]));
  EXPECT_EQ(clipper.GetMinimumGain(), 1.0);
}

TEST(ChannelClipperTest, SilenceLeavesTheOffsetAcrossTheParameterRanges) {
  // Silence enters as -1e-10 (-200 dB on the negative side), far below any ceiling or knee.
  for (double ceiling : {-30.0, -12.5, 0.0}) {
    for (double width : {0.0, 6.0, 30.0}) {
      ChannelClipper clipper = MakeClipper(ceiling, width);
      std::vector<double> samples(64, 0.0);
      clipper.Process(samples.data(), static_cast<int>(samples.size()));
      for (double s : samples) ASSERT_EQ(s, -1e-10) << ceiling << " " << width;
      EXPECT_EQ(clipper.GetMinimumGain(), 1.0);
    }
  }
}

TEST(ChannelClipperTest, LimitsToTheCeilingAboveTheKnee) {
  // Ratio 1000: above the knee the output level is ceiling + 0.001 x (level - ceiling).
  ChannelClipper clipper = MakeClipper(-6.0, 0.0);
  const double ceilingLinear = std::pow(10.0, -6.0 / 20);
  for (double x : {1.0, 4.0, 100.0, -50.0}) {
    const double out = std::fabs(x * clipper.ComputeGain(x));
    EXPECT_NEAR(out, ceilingLinear, ceilingLinear * 0.01) << x;
  }
}

}  // namespace
}  // namespace qt
