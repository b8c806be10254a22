#include <gtest/gtest.h>

#include <array>
#include <random>
#include <span>
#include <vector>

#include "dsp/HalfBandCoefficients.h"
#include "dsp/HalfBandDownStage.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/HalfBandUpStage.h"
#include "tests/reference/ScalarHalfBandStep.h"
#include "tests/reference/ScalarOversampler.h"
#include "tests/support/SimdTargets.h"

// The four-lane cascades on every compiled instruction set against the scalar form, bit for bit.
namespace qt {
namespace {

using Channels = std::vector<std::vector<double>>;

constexpr int kBlock = 64;
// Within, at and beyond the prepared block, so that passes split and the state carries over.
constexpr int kCallFrames[] = {kBlock, 1, 37, 2 * kBlock + 3};

// Memoryless, so cutting the signal into other chunks cannot change the result.
constexpr auto kShape = [](double** in, double** out, int n, int nChannels) {
  for (int c = 0; c < nChannels; ++c) {
    for (int i = 0; i < n; ++i) out[c][i] = 0.75 * in[c][i] - 0.125 * in[c][i] * in[c][i];
  }
};

Channels Noise(int nChannels, int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Channels channels(nChannels, std::vector<double>(frames));
  for (auto& channel : channels) {
    for (double& v : channel) v = uniform(random);
  }
  return channels;
}

std::vector<double*> Pointers(Channels& channels, int offset) {
  std::vector<double*> pointers;
  for (auto& channel : channels) pointers.push_back(channel.data() + offset);
  return pointers;
}

// Runs the signal through in calls of kCallFrames, in place, with nActive of its channels.
template <typename Oversampler, typename Run>
Channels RunInCalls(Oversampler& oversampler, Channels signal, int nActive, Run run) {
  int offset = 0;
  for (const int frames : kCallFrames) {
    std::vector<double*> io = Pointers(signal, offset);
    run(oversampler, io.data(), frames, nActive);
    offset += frames;
  }
  return signal;
}

int TotalFrames() {
  int total = 0;
  for (const int frames : kCallFrames) total += frames;
  return total;
}

// One, two (one pair) and three channels (a pair and one alone) at every rate.
TEST(HalfBandKernelTest, OversamplerMatchesTheScalarFormAtEveryRateAndChannelCount) {
  test::ForEachSimdTarget([](const char* target) {
    for (int exponent = 0; exponent <= 4; ++exponent) {
      for (int nChannels = 1; nChannels <= 3; ++nChannels) {
        const Channels input = Noise(nChannels, TotalFrames(), 10 + exponent);

        reference::ScalarOversampler scalar(exponent, nChannels, kBlock);
        const Channels expected =
            RunInCalls(scalar, input, nChannels, [](auto& o, double** io, int n, int channels) {
              o.RunOversampled(io, io, n, [channels](double** in, double** out, int m) {
                kShape(in, out, m, channels);
              });
            });

        HalfBandOversampler fast(exponent, true, nChannels, nChannels);
        fast.PrepareForBlockSize(kBlock);
        const Channels actual = RunInCalls(fast, input, nChannels, [](auto& o, double** io, int n, int channels) {
          o.RunOversampled(io, io, n, channels, channels, [channels](double** in, double** out, int m) {
            kShape(in, out, m, channels);
          });
        });
        EXPECT_EQ(actual, expected) << target << ", rate " << (1 << exponent) << ", " << nChannels << " channels";
      }
    }
  });
}

// A block with one channel connected runs channel 0 alone: channel 1's filters resume afterwards as
// if that block had not happened.
TEST(HalfBandKernelTest, OneChannelBlockLeavesTheOtherChannelsFiltersAlone) {
  const auto shapeOne = [](double** in, double** out, int n) { kShape(in, out, n, 1); };
  test::ForEachSimdTarget([&](const char* target) {
    Channels blocks[3] = {Noise(2, kBlock, 1), Noise(2, kBlock, 2), Noise(2, kBlock, 3)};
    const int activeChannels[3] = {2, 1, 2};

    HalfBandOversampler fast(4, true, 2, 2);
    fast.PrepareForBlockSize(kBlock);
    reference::ScalarOversampler channel0(4, 1, kBlock);
    reference::ScalarOversampler channel1(4, 1, kBlock);
    for (int b = 0; b < 3; ++b) {
      Channels expected = blocks[b];
      double* left = expected[0].data();
      double* right = expected[1].data();
      channel0.RunOversampled(&left, &left, kBlock, shapeOne);
      if (activeChannels[b] == 2) channel1.RunOversampled(&right, &right, kBlock, shapeOne);

      std::vector<double*> io = Pointers(blocks[b], 0);
      const int n = activeChannels[b];
      fast.RunOversampled(io.data(), io.data(), kBlock, n, n,
                          [n](double** in, double** out, int m) { kShape(in, out, m, n); });
      EXPECT_EQ(blocks[b], expected) << target << ", block " << b;
    }
  });
}

// The single steps the stage classes run, for each coefficient set, over two calls.
TEST(HalfBandKernelTest, StagesMatchTheScalarFormForEverySet) {
  const std::array<std::span<const double>, 4> sets = {kHalfBandBaseTo2x, kHalfBand2xTo4x, kHalfBand4xTo8x,
                                                       kHalfBand8xTo16x};
  test::ForEachSimdTarget([&](const char* target) {
    for (const std::span<const double> set : sets) {
      const Channels input = Noise(1, 2 * kBlock, 5);
      HalfBandUpStage up(set);
      HalfBandDownStage down(set);
      reference::ScalarHalfBandStep scalarUp(set);
      reference::ScalarHalfBandStep scalarDown(set);
      for (int call = 0; call < 2; ++call) {
        const double* in = input[0].data() + call * kBlock;
        std::vector<double> upOut(2 * kBlock);
        std::vector<double> upExpected(2 * kBlock);
        up.Upsample(in, upOut.data(), kBlock);
        scalarUp.Upsample(in, upExpected.data(), kBlock);
        EXPECT_EQ(upOut, upExpected) << target << ", " << set.size() << " coefficients, call " << call;

        std::vector<double> downOut(kBlock / 2);
        std::vector<double> downExpected(kBlock / 2);
        down.Downsample(in, downOut.data(), kBlock / 2);
        scalarDown.Downsample(in, downExpected.data(), kBlock / 2);
        EXPECT_EQ(downOut, downExpected) << target << ", " << set.size() << " coefficients, call " << call;
      }
    }
  });
}

}  // namespace
}  // namespace qt
