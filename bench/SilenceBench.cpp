// The cost of silence after a signal against the cost of a signal, per mode, through the framework's
// processing entry as a host's audio callback runs it. Recursive filters fed exact zeros settle on
// subnormal numbers unless the callback flushes them; then silence costs many times a signal.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/PrivateDataHome.h"
#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/EditorLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 512;
constexpr int kChannels = 2;
constexpr double kSampleRate = 48000.0;
// Two seconds of silence after the burst before the measured blocks.
constexpr int kSettleBlocks = 2 * 48000 / kFrames;

const char* const kModeNames[] = {"None", "Good", "Optimal", "Insane", "Auto"};

struct Stereo {
  explicit Stereo(double value = 0.0) : samples(kChannels, std::vector<double>(kFrames, value)) {
    for (auto& channel : samples) pointers.push_back(channel.data());
  }
  double** Pointers() { return pointers.data(); }
  std::vector<std::vector<double>> samples;
  std::vector<double*> pointers;
};

std::unique_ptr<qt::QuorvaTrelix> Running(qt::EditorLoop& loop, int mode) {
  std::unique_ptr<qt::QuorvaTrelix> effect(qt::CreatePluginInstance(qt::InstanceInfo{&loop}));
  effect->Initialize();
  qt::StoreParamValue(effect->ParamAt(qt::kOversampling), mode);
  effect->ApplyParamChange(qt::kOversampling, qt::kSourceHost, -1);
  effect->Reset(kSampleRate, kFrames);
  return effect;
}

void BM_SilenceAfterABurstVsNoise(benchmark::State& state) {
  static qt::bench::PrivateDataHome dataHome;
  const int mode = static_cast<int>(state.range(0));
  state.SetLabel(kModeNames[mode]);
  qt::EditorLoop loop;
  auto noisy = Running(loop, mode);
  auto quiet = Running(loop, mode);

  std::mt19937 random(5);
  std::uniform_real_distribution<double> sample(-1.0, 1.0);
  Stereo noise;
  for (auto& channel : noise.samples) {
    for (double& s : channel) s = sample(random);
  }
  Stereo silence;
  Stereo output;
  quiet->Process(noise.Pointers(), output.Pointers(), kFrames, kChannels);  // the burst
  for (int b = 0; b < kSettleBlocks; ++b) quiet->Process(silence.Pointers(), output.Pointers(), kFrames, kChannels);

  const auto time = [&](qt::QuorvaTrelix& effect, Stereo& input) {
    const auto start = Clock::now();
    effect.Process(input.Pointers(), output.Pointers(), kFrames, kChannels);
    benchmark::ClobberMemory();
    return Clock::now() - start;
  };
  Clock::duration noiseTime{};
  Clock::duration silenceTime{};
  std::int64_t blocks = 0;
  for (auto _ : state) {
    // Interleaved, alternating which goes first, so both see the same machine.
    Clock::duration thisSilence{};
    if (blocks % 2 == 0) {
      noiseTime += time(*noisy, noise);
      thisSilence = time(*quiet, silence);
    } else {
      thisSilence = time(*quiet, silence);
      noiseTime += time(*noisy, noise);
    }
    silenceTime += thisSilence;
    state.SetIterationTime(std::chrono::duration<double>(thisSilence).count());
    ++blocks;
  }
  const double noiseUs = std::chrono::duration<double, std::micro>(noiseTime).count() / static_cast<double>(blocks);
  const double silenceUs = std::chrono::duration<double, std::micro>(silenceTime).count() / static_cast<double>(blocks);
  state.counters["noise_us"] = noiseUs;
  state.counters["silence_us"] = silenceUs;
  state.counters["silence/noise"] = silenceUs / noiseUs;
}
BENCHMARK(BM_SilenceAfterABurstVsNoise)
    ->DenseRange(qt::kOversamplingNone, qt::kOversamplingAuto)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
