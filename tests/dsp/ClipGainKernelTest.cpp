#include "dsp/ClipGainKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/reference/ScalarClipper.h"
#include "tests/support/SimdTargets.h"

namespace qt {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ClipperSettings Settings(double ceiling, double width, double slope) {
  const ClipperSide side{ceiling, width, ceiling - width * 0.5, width * 0.5 + ceiling};
  return {side, side, slope};
}

// The settings the effect can reach (ratio 1000, ceilings -30 to 0 dB, widths 0 to 30 dB), a fresh
// clipper's slope of 1, and two sides that differ.
std::vector<ClipperSettings> SettingsCases() {
  std::vector<ClipperSettings> cases = {Settings(0.0, 0.0, 0.999), Settings(-6.0, 6.0, 0.999),
                                        Settings(-30.0, 30.0, 0.999), Settings(-12.5, 0.0, 0.999),
                                        Settings(0.0, 6.0, 1.0)};
  ClipperSettings twoSided = Settings(-3.0, 3.0, 0.999);
  twoSided.negative = Settings(-24.0, 12.0, 0.999).negative;
  cases.push_back(twoSided);
  return cases;
}

// Magnitudes from the smallest subnormal to the largest double, weighted toward the knees, both
// signs, and the values whose level estimate has special cases.
std::vector<double> Samples() {
  std::vector<double> samples = {0.0,         -0.0,        kInfinity, -kInfinity,    kNaN, 5e-324, -5e-324,
                                 1e-310,      0.5,         1.0,       -1.0,          2.0,  0.25,   1e-10,
                                 -1e-10,      1e300,       -1e300,    std::nextafter(1.0, 0.0)};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> wideDb(-6400.0, 6150.0);
  std::uniform_real_distribution<double> kneeDb(-50.0, 12.0);
  for (int i = 0; i < 6000; ++i) {
    const double db = i % 3 == 0 ? wideDb(random) : kneeDb(random);
    const double magnitude = std::pow(10.0, db / 20);
    samples.push_back(i % 2 == 0 ? magnitude : -magnitude);
  }
  return samples;
}

std::uint64_t UlpDistance(double a, double b) {
  const auto ordered = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t da = ordered(a);
  const std::int64_t db = ordered(b);
  return da > db ? static_cast<std::uint64_t>(da - db) : static_cast<std::uint64_t>(db - da);
}

// Every compiled instruction set against the scalar form: within 2 ulp (the exponential), exactly 1
// wherever the scalar form reduces by nothing, NaN where it gives NaN.
TEST(ClipGainKernelTest, EveryTargetMatchesTheScalarFormWithinTwoUlp) {
  const std::vector<double> samples = Samples();
  test::ForEachSimdTarget([&](const char* target) {
    for (const ClipperSettings& settings : SettingsCases()) {
      std::vector<double> gains(samples.size());
      ComputeClipGains(settings, samples.data(), gains.data(), static_cast<int>(samples.size()));
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const double expected = reference::ScalarClipGain(settings, samples[i]);
        SCOPED_TRACE(testing::Message() << target << ", x " << samples[i] << ", ceiling "
                                        << settings.positive.ceiling << ", width " << settings.positive.width);
        if (std::isnan(expected)) {
          ASSERT_TRUE(std::isnan(gains[i]));
        } else if (expected == 1.0) {
          ASSERT_EQ(gains[i], 1.0);
        } else {
          ASSERT_LE(UlpDistance(gains[i], expected), 2u) << gains[i] << " vs " << expected;
        }
      }
    }
  });
}

// The block pass applies exactly the gains ComputeClipGains gives, in every length around the vector
// widths, and reports their minimum the scalar way (a NaN never counts).
TEST(ClipGainKernelTest, BlockPassAppliesTheSameGainsAndTracksTheirMinimum) {
  const ClipperSettings settings = Settings(-6.0, 6.0, 0.999);
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> uniform(-1.5, 1.5);
  test::ForEachSimdTarget([&](const char* target) {
    for (int count = 0; count <= 19; ++count) {
      std::vector<double> input(static_cast<std::size_t>(count));
      for (double& v : input) v = uniform(random);
      if (count > 3) input[3] = kNaN;
      std::vector<double> shifted = input;
      for (double& v : shifted) v -= 1e-10;
      std::vector<double> gains(input.size());
      ComputeClipGains(settings, shifted.data(), gains.data(), count);

      std::vector<double> samples = input;
      const double smallest = ClipSamples(settings, 1e-10, samples.data(), count);
      double expectedSmallest = 1.0;
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << target << ", " << count << " samples, sample " << i);
        if (std::isnan(input[i])) {
          EXPECT_TRUE(std::isnan(samples[i]));
          continue;
        }
        EXPECT_EQ(samples[i], shifted[i] * gains[i]);
        if (expectedSmallest > gains[i]) expectedSmallest = gains[i];
      }
      EXPECT_EQ(smallest, expectedSmallest) << target << ", " << count << " samples";
    }
  });
}

// Blocks far below every knee and ceiling skip the gain computation: exactly the scalar gains still,
// and an exact zero (whose level estimate is -18.87 dB, above a -30 dB ceiling) is never skipped.
TEST(ClipGainKernelTest, QuietBlocksKeepTheScalarGainsAndZeroIsNotQuiet) {
  test::ForEachSimdTarget([](const char* target) {
    for (const ClipperSettings& settings : {Settings(-30.0, 0.0, 0.999), Settings(-30.0, 20.0, 0.999)}) {
      for (const bool withZero : {false, true}) {
        std::vector<double> samples(32);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 2 == 0 ? 1e-4 : -3e-5) * (1.0 + 0.01 * i);
        if (withZero) samples[13] = 0.0;
        const std::vector<double> input = samples;
        const double smallest = ClipSamples(settings, 0.0, samples.data(), static_cast<int>(samples.size()));

        double expectedSmallest = 1.0;
        for (std::size_t i = 0; i < input.size(); ++i) {
          const double gain = reference::ScalarClipGain(settings, input[i]);
          EXPECT_EQ(samples[i], input[i] * gain) << target << ", sample " << i;
          expectedSmallest = std::min(expectedSmallest, gain);
        }
        EXPECT_EQ(smallest, expectedSmallest) << target << (withZero ? ", with a zero" : "");
        EXPECT_EQ(smallest < 1.0, withZero) << target;
      }
    }
  });
}

}  // namespace
}  // namespace qt
