#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/HalfBandCoefficients.h"
#include "dsp/HalfBandDownStage.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/HalfBandUpStage.h"

namespace qt {
namespace {

constexpr int kChannels = 2;
constexpr std::array<std::span<const double>, 4> kStepSets = {kHalfBandBaseTo2x, kHalfBand2xTo4x, kHalfBand4xTo8x,
                                                              kHalfBand8xTo16x};

// A memoryless, channel-dependent shape: the result does not depend on how a signal is cut into chunks.
double Shape(double v, int channel) { return 0.75 * v - 0.125 * (channel + 1) * v * v; }

constexpr auto kShapeChannels = [](double** in, double** out, int n) {
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < n; ++i) out[c][i] = Shape(in[c][i], c);
  }
};

std::vector<std::vector<double>> Noise(int frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<std::vector<double>> channels(kChannels, std::vector<double>(frames));
  for (auto& channel : channels) {
    for (double& v : channel) v = uniform(random);
  }
  return channels;
}

std::vector<double*> Pointers(std::vector<std::vector<double>>& channels, int offset = 0) {
  std::vector<double*> pointers;
  for (auto& channel : channels) pointers.push_back(channel.data() + offset);
  return pointers;
}

// Runs every channel through the oversampler with the shaping callback, in calls of `frames` frames.
std::vector<std::vector<double>> RunShaped(HalfBandOversampler& oversampler, std::vector<std::vector<double>> input,
                                           int frames) {
  std::vector<std::vector<double>> output(kChannels, std::vector<double>(input[0].size()));
  for (int offset = 0; offset < static_cast<int>(input[0].size()); offset += frames) {
    std::vector<double*> in = Pointers(input, offset);
    std::vector<double*> out = Pointers(output, offset);
    oversampler.RunOversampled(in.data(), out.data(), frames, kChannels, kChannels, kShapeChannels);
  }
  return output;
}

struct Call {
  double** inputArray;
  double** outputArray;
  std::vector<double*> inputs;
  std::vector<double*> outputs;
  int nFrames;
};

// Records every callback call's channel pointers and frame count, and copies inputs to outputs.
struct Recorder {
  std::vector<Call> calls;
  void operator()(double** in, double** out, int n) {
    calls.push_back({in, out, {in, in + kChannels}, {out, out + kChannels}, n});
    for (int c = 0; c < kChannels; ++c) std::copy(in[c], in[c] + n, out[c]);
  }
};

TEST(HalfBandOversampler, RateOneCallsOnceWithTheCallersArrays) {
  HalfBandOversampler oversampler(0, true, kChannels, kChannels);
  auto input = Noise(100, 1);
  auto output = Noise(100, 2);
  std::vector<double*> in = Pointers(input);
  std::vector<double*> out = Pointers(output);
  Recorder recorder;
  oversampler.RunOversampled(in.data(), out.data(), 100, kChannels, kChannels, recorder);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].inputArray, in.data());
  EXPECT_EQ(recorder.calls[0].outputArray, out.data());
  EXPECT_EQ(recorder.calls[0].nFrames, 100);
}

// At rate 16 the chunks step by n through one contiguous region per channel, 16 x 512 samples apart.
TEST(HalfBandOversampler, Rate16HandsOutConsecutiveChunksOfEachChannelsRegion) {
  HalfBandOversampler oversampler(4, true, kChannels, kChannels);
  auto input = Noise(4, 3);
  std::vector<double*> io = Pointers(input);
  Recorder recorder;
  oversampler.RunOversampled(io.data(), io.data(), 4, kChannels, kChannels, recorder);

  ASSERT_EQ(recorder.calls.size(), 16u);
  const Call& first = recorder.calls[0];
  for (int c = 0; c < kChannels; ++c) {
    EXPECT_EQ(first.inputs[c] - first.inputs[0], c * 16 * 512);
    EXPECT_EQ(first.outputs[c] - first.outputs[0], c * 16 * 512);
  }
  for (int i = 0; i < 16; ++i) {
    const Call& call = recorder.calls[i];
    EXPECT_EQ(call.nFrames, 4);
    for (int c = 0; c < kChannels; ++c) {
      EXPECT_EQ(call.inputs[c], first.inputs[c] + 4 * i) << "call " << i << " channel " << c;
      EXPECT_EQ(call.outputs[c], first.outputs[c] + 4 * i) << "call " << i << " channel " << c;
    }
  }
}

// The oversampler equals its stages run by hand: up in the order 12, 4, 3, 2 coefficients, the callback
// on the whole up-sampled signal, down in the order 2, 3, 4, 12; two blocks in a row, so the filter
// state carries over between calls.
class HalfBandOversamplerRates : public testing::TestWithParam<int> {};

TEST_P(HalfBandOversamplerRates, MatchesItsStagesRunByHand) {
  const int exponent = GetParam();
  const int frames = 512;
  const auto input = Noise(2 * frames, 4);

  HalfBandOversampler oversampler(exponent, true, kChannels, kChannels);
  const auto output = RunShaped(oversampler, input, frames);

  for (int c = 0; c < kChannels; ++c) {
    std::vector<double> signal = input[c];
    for (int step = 0; step < exponent; ++step) {
      std::vector<double> up(2 * signal.size());
      HalfBandUpStage(kStepSets[step]).Upsample(signal.data(), up.data(), static_cast<int>(signal.size()));
      signal = up;
    }
    for (double& v : signal) v = Shape(v, c);
    for (int step = exponent - 1; step >= 0; --step) {
      std::vector<double> down(signal.size() / 2);
      HalfBandDownStage(kStepSets[step]).Downsample(signal.data(), down.data(), static_cast<int>(down.size()));
      signal = down;
    }
    EXPECT_EQ(output[c], signal) << "channel " << c;
  }
}

TEST_P(HalfBandOversamplerRates, InPlaceGivesTheSameResultAsSeparateArrays) {
  const int exponent = GetParam();
  HalfBandOversampler separate(exponent, true, kChannels, kChannels);
  HalfBandOversampler inPlace(exponent, true, kChannels, kChannels);
  for (unsigned block = 0; block < 3; ++block) {
    auto input = Noise(256, 10 + block);
    auto output = Noise(256, 20 + block);
    std::vector<double*> in = Pointers(input);
    std::vector<double*> out = Pointers(output);
    separate.RunOversampled(in.data(), out.data(), 256, kChannels, kChannels, kShapeChannels);
    inPlace.RunOversampled(in.data(), in.data(), 256, kChannels, kChannels, kShapeChannels);
    EXPECT_EQ(input, output) << "block " << block;
  }
}

// With a copy callback a constant 1 comes back as 1, up to the limit cycle of the long filter's
// sections (observed at most 68 steps of 2^-53 at any rate).
TEST_P(HalfBandOversamplerRates, ConstantOneComesOutAsOneOnceSettled) {
  HalfBandOversampler oversampler(GetParam(), true, kChannels, kChannels);
  std::vector<std::vector<double>> signal(kChannels);
  std::vector<double*> io(kChannels);
  Recorder copy;
  for (int block = 0; block < 40; ++block) {
    for (int c = 0; c < kChannels; ++c) {
      signal[c].assign(512, 1.0);
      io[c] = signal[c].data();
    }
    oversampler.RunOversampled(io.data(), io.data(), 512, kChannels, kChannels, copy);
    if (block < 20) continue;
    for (const auto& channel : signal) {
      for (double v : channel) ASSERT_NEAR(v, 1.0, 68 * std::ldexp(1.0, -53)) << "block " << block;
    }
  }
}

// Beyond the prepared block length B the call runs as passes of at most B frames: the same output as
// separate calls of B frames, and the callback never sees more than B.
TEST_P(HalfBandOversamplerRates, MoreFramesThanPreparedRunAsConsecutiveBlocks) {
  const int exponent = GetParam();
  const int rate = 1 << exponent;
  const auto input = Noise(24, 5);

  HalfBandOversampler inBlocks(exponent, true, kChannels, kChannels);
  inBlocks.PrepareForBlockSize(8);
  const auto expected = RunShaped(inBlocks, input, 8);

  HalfBandOversampler atOnce(exponent, true, kChannels, kChannels);
  atOnce.PrepareForBlockSize(8);
  EXPECT_EQ(RunShaped(atOnce, input, 24), expected);

  auto signal = input;
  std::vector<double*> io = Pointers(signal);
  Recorder recorder;
  atOnce.RunOversampled(io.data(), io.data(), 24, kChannels, kChannels, recorder);
  EXPECT_EQ(recorder.calls.size(), 3u * rate);
  for (const Call& call : recorder.calls) EXPECT_EQ(call.nFrames, 8);
}

TEST_P(HalfBandOversamplerRates, BlockModeOffRunsFrameByFrame) {
  const int exponent = GetParam();
  const auto input = Noise(64, 6);

  HalfBandOversampler blockMode(exponent, true, kChannels, kChannels);
  const auto expected = RunShaped(blockMode, input, 64);

  HalfBandOversampler frameByFrame(exponent, false, kChannels, kChannels);
  frameByFrame.PrepareForBlockSize(512);
  EXPECT_EQ(RunShaped(frameByFrame, input, 1), expected);

  HalfBandOversampler wholeBlock(exponent, false, kChannels, kChannels);
  EXPECT_EQ(RunShaped(wholeBlock, input, 64), expected);

  // Buffers hold one frame per channel at each factor.
  auto signal = input;
  std::vector<double*> io = Pointers(signal);
  Recorder recorder;
  frameByFrame.RunOversampled(io.data(), io.data(), 1, kChannels, kChannels, recorder);
  if (exponent > 0) {
    EXPECT_EQ(recorder.calls[0].inputs[1] - recorder.calls[0].inputs[0], 1 << exponent);
    EXPECT_EQ(recorder.calls[0].outputs[1] - recorder.calls[0].outputs[0], 1 << exponent);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRates, HalfBandOversamplerRates, testing::Range(0, 5),
                         [](const testing::TestParamInfo<int>& info) { return "Rate" + std::to_string(1 << info.param); });

TEST(HalfBandOversampler, SetFactorKeepsTheFiltersOnlyForTheSameExponent) {
  auto burst = Noise(32, 7);
  const auto silence = std::vector<std::vector<double>>(kChannels, std::vector<double>(32, 0.0));

  HalfBandOversampler reference(4, true, kChannels, kChannels);
  RunShaped(reference, burst, 32);
  const auto tail = RunShaped(reference, silence, 32);
  ASSERT_NE(tail[0], silence[0]);

  HalfBandOversampler same(4, true, kChannels, kChannels);
  RunShaped(same, burst, 32);
  same.SetFactor(4);
  EXPECT_EQ(RunShaped(same, silence, 32), tail);

  // A new exponent clears every filter the old rate used, and the next run uses the new rate without
  // any other call.
  HalfBandOversampler changed(3, true, kChannels, kChannels);
  RunShaped(changed, burst, 32);
  changed.SetFactor(4);
  HalfBandOversampler fresh(4, true, kChannels, kChannels);
  EXPECT_EQ(RunShaped(changed, burst, 32), RunShaped(fresh, burst, 32));

  std::vector<double*> io = Pointers(burst);
  Recorder recorder;
  changed.RunOversampled(io.data(), io.data(), 32, kChannels, kChannels, recorder);
  EXPECT_EQ(recorder.calls.size(), 16u);
}

TEST(HalfBandOversampler, ExponentsAreClampedToTheFiveRates) {
  struct Case {
    int constructed;
    int set;
    std::size_t calls;
  };
  const Case cases[] = {{9, 9, 16}, {-3, -3, 1}, {2, 5, 16}, {2, -1, 1}};
  for (const Case& c : cases) {
    HalfBandOversampler oversampler(c.constructed, true, kChannels, kChannels);
    oversampler.SetFactor(c.set);
    auto signal = Noise(16, 8);
    std::vector<double*> io = Pointers(signal);
    Recorder recorder;
    oversampler.RunOversampled(io.data(), io.data(), 16, kChannels, kChannels, recorder);
    EXPECT_EQ(recorder.calls.size(), c.calls) << c.constructed << " then " << c.set;
  }
}

TEST(HalfBandOversampler, NoFramesDoNothing) {
  for (int exponent : {0, 4}) {
    for (int frames : {0, -5}) {
      HalfBandOversampler oversampler(exponent, true, kChannels, kChannels);
      auto signal = Noise(4, 9);
      const auto before = signal;
      std::vector<double*> io = Pointers(signal);
      Recorder recorder;
      oversampler.RunOversampled(io.data(), io.data(), frames, kChannels, kChannels, recorder);
      EXPECT_TRUE(recorder.calls.empty());
      EXPECT_EQ(signal, before);
    }
  }
}

// Channel counts above the constructed ones are cut to them: the extra (null) channels are never
// touched. Block sizes below 1 prepare for single frames.
TEST(HalfBandOversampler, OutOfRangeChannelCountsAndBlockSizesStayInsideTheBuffers) {
  const auto input = Noise(8, 11);

  HalfBandOversampler reference(4, true, kChannels, kChannels);
  const auto expected = RunShaped(reference, input, 8);

  HalfBandOversampler clamped(4, true, kChannels, kChannels);
  auto signal = input;
  std::vector<double*> io = Pointers(signal);
  io.resize(7, nullptr);
  clamped.RunOversampled(io.data(), io.data(), 8, 7, 7, kShapeChannels);
  signal.resize(kChannels);
  EXPECT_EQ(signal, expected);

  // No channels at all: the callback still runs, nothing is read or written.
  HalfBandOversampler none(4, true, kChannels, kChannels);
  int calls = 0;
  none.RunOversampled(nullptr, nullptr, 8, -1, -1, [&calls](double**, double**, int) { ++calls; });
  EXPECT_EQ(calls, 16);

  for (int blockSize : {0, -7}) {
    HalfBandOversampler tiny(4, true, kChannels, kChannels);
    tiny.PrepareForBlockSize(blockSize);
    EXPECT_EQ(RunShaped(tiny, input, 8), expected) << blockSize;
  }
}

}  // namespace
}  // namespace qt
