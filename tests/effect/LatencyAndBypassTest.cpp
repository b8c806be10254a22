#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "EffectFixture.h"

namespace qt {
namespace {

constexpr int kBlock = 256;

// Mono signals through effects prepared by a host: every test here looks at time alignment.
class LatencyAndBypassTest : public EffectTest {
 protected:
  std::unique_ptr<QuorvaTrelix> Prepared(int mode, double sampleRate, int blockSize = kBlock) {
    auto effect = Create();
    effect->Initialize();
    StoreParamValue(effect->ParamAt(kOversampling), mode);
    effect->ApplyParamChange(kOversampling, kSourceHost, -1);
    effect->Reset(sampleRate, blockSize);
    return effect;
  }

  static void Set(QuorvaTrelix& effect, int paramIdx, double value) {
    StoreParamValue(effect.ParamAt(paramIdx), value);
    effect.ApplyParamChange(paramIdx, kSourceHost, -1);
  }

  // The signal through the effect in host blocks of blockSize frames.
  static std::vector<double> Render(QuorvaTrelix& effect, const std::vector<double>& input, int blockSize = kBlock) {
    std::vector<double> output(input.size());
    const auto block = static_cast<std::size_t>(blockSize);
    for (std::size_t done = 0; done < input.size(); done += block) {
      const int n = static_cast<int>(std::min(block, input.size() - done));
      std::vector<double> in(input.begin() + static_cast<long>(done), input.begin() + static_cast<long>(done) + n);
      double* inputs[] = {in.data()};
      double* outputs[] = {output.data() + done};
      effect.Process(inputs, outputs, n, 1);
    }
    return output;
  }

  // The first sample of output that is not input delayed by latency samples (silence before it);
  // output.size() when there is none.
  static std::size_t FirstSampleNotDelayed(const std::vector<double>& output, const std::vector<double>& input,
                                           int latency) {
    const auto delay = static_cast<std::size_t>(latency);
    for (std::size_t i = 0; i < output.size(); ++i) {
      if (output[i] != (i < delay ? 0.0 : input[i - delay])) return i;
    }
    return output.size();
  }

  static std::vector<double> Noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    std::vector<double> noise(n);
    for (double& s : noise) s = sample(random);
    return noise;
  }
};

const int kModes[] = {kOversamplingNone, kOversamplingGood, kOversamplingOptimal, kOversamplingInsane, kOversamplingAuto};

// What the host compensates must be what the signal does: the delay of the impulse response's
// first moment, in whole samples.
TEST_F(LatencyAndBypassTest, ReportedLatencyIsTheImpulseResponsesDelayRounded) {
  for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0}) {
    for (const int mode : kModes) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, mode " << mode);
      auto impulse = Prepared(mode, rate);
      auto silence = Prepared(mode, rate);
      std::vector<double> input(4 * kBlock, 0.0);
      const std::vector<double> base = Render(*silence, input);  // the clipper's tiny offset
      input[0] = 1e-3;
      const std::vector<double> response = Render(*impulse, input);
      double sum = 0.0;
      double moment = 0.0;
      for (std::size_t n = 0; n < response.size(); ++n) {
        const double h = response[n] - base[n];
        sum += h;
        moment += static_cast<double>(n) * h;
      }
      ASSERT_NEAR(sum, 1e-3, 1e-7);
      EXPECT_EQ(impulse->Latency(), std::lround(moment / sum)) << moment / sum;
    }
  }
}

TEST_F(LatencyAndBypassTest, BothBypassesGiveTheInputDelayedByTheLatency) {
  std::vector<double> impulseAndNoise = Noise(3 * kBlock + 37, 11);
  impulseAndNoise[0] = 1.0;
  for (const int mode : kModes) {
    for (const bool hostBypass : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << (hostBypass ? ", host bypass" : ", Bypass"));
      auto effect = Prepared(mode, 48000.0);
      Set(*effect, kInput, 6.0);  // gains and clipping never reach a bypassed output
      if (hostBypass) {
        effect->SetHostBypass(true);
      } else {
        Set(*effect, kBypass, 1.0);
      }
      const int latency = effect->Latency();
      const std::vector<double> output = Render(*effect, impulseAndNoise);
      EXPECT_EQ(FirstSampleNotDelayed(output, impulseAndNoise, latency), output.size());
    }
  }
}

// A new mode takes effect at the start of the host's next block, whatever its size: from that
// block's first sample on, bypassed output is the input delayed by the new latency.
TEST_F(LatencyAndBypassTest, BypassedOutputHasTheNewLatencyFromTheFirstBlockAfterAModeChange) {
  for (const int blockSize : {512, 4096}) {
    for (const bool hostBypass : {true, false}) {
      SCOPED_TRACE(::testing::Message() << blockSize << "-frame blocks" << (hostBypass ? ", host bypass" : ", Bypass"));
      auto effect = Prepared(kOversamplingNone, 48000.0, blockSize);
      if (hostBypass) {
        effect->SetHostBypass(true);
      } else {
        Set(*effect, kBypass, 1.0);
      }
      Render(*effect, Noise(static_cast<std::size_t>(blockSize), 5), blockSize);
      const int before = effect->Latency();
      Set(*effect, kOversampling, kOversamplingInsane);
      const int latency = effect->RequestedLatency();
      ASSERT_NE(latency, before);
      const std::vector<double> input = Noise(static_cast<std::size_t>(blockSize), 7);
      const std::vector<double> output = Render(*effect, input, blockSize);
      EXPECT_EQ(effect->Latency(), latency);
      EXPECT_EQ(FirstSampleNotDelayed(output, input, latency), output.size());
    }
  }
}

// The filters keep running while bypassed, so leaving bypass neither replays the signal from before
// it nor starts from silence: a steady level stays steady through both switches.
TEST_F(LatencyAndBypassTest, SwitchingBypassKeepsASteadySignalSteady) {
  for (const int mode : kModes) {
    SCOPED_TRACE(mode);
    auto effect = Prepared(mode, 48000.0);
    Render(*effect, std::vector<double>(kBlock, 0.0));  // silence before
    Set(*effect, kBypass, 1.0);
    Render(*effect, std::vector<double>(kBlock, 0.5));
    const std::vector<double> bypassed = Render(*effect, std::vector<double>(kBlock, 0.5));
    Set(*effect, kBypass, 0.0);
    const std::vector<double> resumed = Render(*effect, std::vector<double>(kBlock, 0.5));
    Set(*effect, kBypass, 1.0);
    const std::vector<double> again = Render(*effect, std::vector<double>(kBlock, 0.5));
    for (const auto* block : {&bypassed, &resumed, &again}) {
      for (const double sample : *block) ASSERT_NEAR(sample, 0.5, 1e-3);
    }
  }
}

TEST_F(LatencyAndBypassTest, StoppingProcessingForgetsThePreviousSignal) {
  for (const int mode : kModes) {
    SCOPED_TRACE(mode);
    auto used = Prepared(mode, 48000.0);
    auto fresh = Prepared(mode, 48000.0);
    std::vector<double> sine(kBlock);
    for (int i = 0; i < kBlock; ++i) sine[i] = 0.5 * std::sin(2.0 * std::numbers::pi * i / 50.0);
    Render(*used, sine);
    used->StopProcessing();
    const std::vector<double> silence(kBlock, 0.0);
    EXPECT_EQ(Render(*used, silence), Render(*fresh, silence));
  }
}

TEST_F(LatencyAndBypassTest, RestoringTheRunningStateKeepsTheSignalContinuous) {
  auto restored = Prepared(kOversamplingInsane, 48000.0);
  auto twin = Prepared(kOversamplingInsane, 48000.0);
  std::vector<double> sine(4 * kBlock);
  for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = 0.9 * std::sin(0.05 * static_cast<double>(i));
  const std::vector<double> first(sine.begin(), sine.begin() + 2 * kBlock);
  const std::vector<double> second(sine.begin() + 2 * kBlock, sine.end());
  EXPECT_EQ(Render(*restored, first), Render(*twin, first));
  restored->RestoreState(restored->SaveState());
  EXPECT_EQ(Render(*restored, second), Render(*twin, second));
}

}  // namespace
}  // namespace qt
