#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "effect/PeakHold.h"

namespace qt {
namespace {

// The rule sample by sample: scale, then a strictly larger magnitude replaces the peak.
bool ScaleThenRaiseOneByOne(std::vector<double>& samples, double gain, double& peak) {
  bool raised = false;
  for (double& sample : samples) {
    sample *= gain;
    if (std::fabs(sample) > std::fabs(peak)) {
      peak = sample;
      raised = true;
    }
  }
  return raised;
}

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Blocks of every length around the lane width and of a host block, drawn from few values so that
// ties of magnitude and sign, NaNs, zeros of both signs and infinities meet often, from held peaks
// of the same kinds: the one-pass rule must give the very same samples and pick the very same peak.
TEST(PeakHoldTest, OnePassAgreesWithScalingThenComparingSampleBySample) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, -0.0, 0.25, -0.25, 0.5, -0.5, 0.75, -0.75, 1.0, -1.0, nan, inf, -inf};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
  for (const double gain : {1.0, 0.5, -2.0, 0.0}) {
    for (const int length : {0, 1, 7, 8, 9, 15, 16, 17, 33, 512}) {
      for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(testing::Message() << "gain " << gain << ", length " << length << ", round " << round);
        std::vector<double> expected(static_cast<std::size_t>(length));
        for (double& sample : expected) sample = values[pick(random)];
        std::vector<double> actual = expected;
        double expectedPeak = values[pick(random)];
        double actualPeak = expectedPeak;

        const bool expectedRaised = ScaleThenRaiseOneByOne(expected, gain, expectedPeak);
        ASSERT_EQ(ScaleAndRaisePeak(actual.data(), length, gain, actualPeak), expectedRaised);
        ASSERT_EQ(Bits(actualPeak), Bits(expectedPeak));
        for (int i = 0; i < length; ++i) ASSERT_EQ(Bits(actual[i]), Bits(expected[i])) << "sample " << i;
      }
    }
  }
}

}  // namespace
}  // namespace qt
