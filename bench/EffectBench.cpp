// The effect's block processing against the clipping engine's own nested round trip, the state
// round trip, and the cost of a reconfiguration on the audio thread.
#include <malloc.h>
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dsp/ChannelClipper.h"
#include "dsp/HalfBandOversampler.h"
#include "effect/CreatePluginInstance.h"
#include "effect/OversamplingChoice.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/EditorLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 512;
constexpr int kChannels = 2;
constexpr int kSignalBlocks = 64;
constexpr double kClipperRatio = 1000.0;
// With the signal below, about half the samples lie inside the knee and a tenth above it.
constexpr double kCeilingDb = -13.5;
constexpr double kKneeWidthDb = 9.0;
constexpr double kLowestKneeShare = 0.4;
constexpr double kHighestKneeShare = 0.6;
constexpr int kMatchBlocks = 4;

const char* const kModeNames[] = {"None", "Good", "Optimal", "Insane", "Auto"};

// Each instance's per-user folder goes to one private data home, removed at exit.
class PrivateDataHome {
 public:
  PrivateDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qt-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      mPath = pattern;
      setenv("XDG_DATA_HOME", mPath.c_str(), 1);
    }
  }
  ~PrivateDataHome() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }

 private:
  std::string mPath;
};

qt::EditorLoop& Loop() {
  static PrivateDataHome dataHome;
  static qt::EditorLoop loop;
  return loop;
}

std::unique_ptr<qt::QuorvaTrelix> CreateEffect() {
  std::unique_ptr<qt::QuorvaTrelix> effect(qt::CreatePluginInstance(qt::InstanceInfo{&Loop()}));
  effect->Initialize();
  return effect;
}

void Set(qt::QuorvaTrelix& effect, int paramIdx, double value) {
  qt::StoreParamValue(effect.ParamAt(paramIdx), value);
  effect.ApplyParamChange(paramIdx, qt::kSourceHost, -1);
}

// A chord of three notes with six partials each, struck every quarter second and decaying: a level
// that keeps moving through the knee and beyond it, as music does. Peak 1.0 over both channels.
std::vector<std::vector<double>> MusicLikeSignal(double sampleRate) {
  constexpr double kFundamentals[] = {110.0, 138.59, 164.81};
  constexpr int kPartials = 6;
  constexpr double kBeatSeconds = 0.25;
  constexpr double kDecayPerSecond = 3.0;
  const int nFrames = kSignalBlocks * kFrames;
  std::vector<std::vector<double>> channels(kChannels, std::vector<double>(static_cast<std::size_t>(nFrames)));
  double peak = 0.0;
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < nFrames; ++i) {
      const double t = i / sampleRate;
      double sum = 0.0;
      for (const double fundamental : kFundamentals) {
        for (int k = 1; k <= kPartials; ++k) {
          sum += std::sin(2.0 * std::numbers::pi * fundamental * k * t + 0.3 * k * c) / k;
        }
      }
      const double x = std::exp(-kDecayPerSecond * std::fmod(t, kBeatSeconds)) * sum;
      channels[c][i] = x;
      peak = std::max(peak, std::fabs(x));
    }
  }
  for (auto& channel : channels) {
    for (double& x : channel) x /= peak;
  }
  return channels;
}

// The share of samples whose level lies inside the knee.
double KneeShare(const std::vector<std::vector<double>>& signal) {
  long inside = 0;
  long total = 0;
  for (const auto& channel : signal) {
    for (const double x : channel) {
      const double level = 20.0 * std::log10(std::fabs(x));
      inside += level > kCeilingDb - kKneeWidthDb / 2 && level < kCeilingDb + kKneeWidthDb / 2;
      ++total;
    }
  }
  return static_cast<double>(inside) / static_cast<double>(total);
}

// Stereo working buffers for one block.
struct Block {
  std::vector<double> samples[kChannels] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  double* channels[kChannels] = {samples[0].data(), samples[1].data()};

  void Load(const std::vector<std::vector<double>>& signal, int blockIndex) {
    for (int c = 0; c < kChannels; ++c) {
      const auto first = signal[c].begin() + static_cast<std::ptrdiff_t>(blockIndex) * kFrames;
      std::copy(first, first + kFrames, samples[c].begin());
    }
  }
};

// The clipping engine alone, nested as the effect nests it: the outer and inner oversampler with the
// mode's factors around a clipper per channel; no gains, peaks or dry copies.
class ClippingEngine {
 public:
  explicit ClippingEngine(const qt::OversamplingChoice& choice)
      : mOuter(choice.outerExponent, true, kChannels, kChannels),
        mInner(choice.innerExponent, true, kChannels, kChannels) {
    mOuter.PrepareForBlockSize(kFrames);
    mInner.PrepareForBlockSize(kFrames << choice.outerExponent);
    for (qt::ChannelClipper& clipper : mClippers) {
      clipper.SetRatio(kClipperRatio);
      clipper.SetPositiveKneeWidth(kKneeWidthDb);
      clipper.SetNegativeKneeWidth(kKneeWidthDb);
      clipper.SetPositiveCeiling(kCeilingDb);
      clipper.SetNegativeCeiling(kCeilingDb);
    }
  }

  void Process(double** channels, int nFrames) {
    const auto clip = [this](double** in, double** out, int n) {
      for (int c = 0; c < kChannels; ++c) {
        mClippers[c].Process(in[c], n);
        if (in[c] != out[c]) std::copy(in[c], in[c] + n, out[c]);
      }
    };
    const auto innerRun = [this, &clip](double** in, double** out, int n) {
      mInner.RunOversampled(in, in, n, kChannels, kChannels, clip);
      for (int c = 0; c < kChannels; ++c) {
        if (in[c] != out[c]) std::copy(in[c], in[c] + n, out[c]);
      }
    };
    mOuter.RunOversampled(channels, channels, nFrames, kChannels, kChannels, innerRun);
  }

 private:
  qt::HalfBandOversampler mOuter;
  qt::HalfBandOversampler mInner;
  qt::ChannelClipper mClippers[kChannels];
};

// ProcessBlock of the effect and the engine's round trip on the same blocks, timed alternately in
// one loop so that both see the same machine state. The benchmark's time is the effect's; the
// counters give both per block, their ratio and the effect's speed against real time at this rate.
void BM_ProcessBlockVsEngine(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const double sampleRate = static_cast<double>(state.range(1));
  state.SetLabel(std::string(kModeNames[mode]) + " " + std::to_string(state.range(1)) + " Hz");

  const auto signal = MusicLikeSignal(sampleRate);
  const double kneeShare = KneeShare(signal);
  if (kneeShare < kLowestKneeShare || kneeShare > kHighestKneeShare) {
    state.SkipWithError("the signal does not spend about half its samples in the knee");
    return;
  }

  auto effect = CreateEffect();
  Set(*effect, qt::kPositiveKneeWidth, kKneeWidthDb);  // "Link knee" and "Link ceiling" are on
  Set(*effect, qt::kPositiveCeiling, kCeilingDb);
  Set(*effect, qt::kOversampling, mode);
  effect->Reset(sampleRate, kFrames);
  ClippingEngine engine(qt::ChooseOversampling(mode, static_cast<int>(sampleRate)));

  Block effectBlock;
  Block effectOutput;
  Block engineBlock;
  // Both do the same work: at unity gains the effect's output is the engine's, bit for bit.
  for (int b = 0; b < kMatchBlocks; ++b) {
    effectBlock.Load(signal, b);
    engineBlock.Load(signal, b);
    effect->Process(effectBlock.channels, effectOutput.channels, kFrames, kChannels);
    engine.Process(engineBlock.channels, kFrames);
    for (int c = 0; c < kChannels; ++c) {
      if (effectOutput.samples[c] != engineBlock.samples[c]) {
        state.SkipWithError("the effect and the engine do not give the same output");
        return;
      }
    }
  }

  Clock::duration effectTime{};
  Clock::duration engineTime{};
  std::int64_t blocks = 0;
  for (auto _ : state) {
    const int b = static_cast<int>(blocks % kSignalBlocks);
    effectBlock.Load(signal, b);
    engineBlock.Load(signal, b);
    const auto runEffect = [&] {
      const auto start = Clock::now();
      effect->Process(effectBlock.channels, effectOutput.channels, kFrames, kChannels);
      benchmark::ClobberMemory();
      return Clock::now() - start;
    };
    const auto runEngine = [&] {
      const auto start = Clock::now();
      engine.Process(engineBlock.channels, kFrames);
      benchmark::ClobberMemory();
      return Clock::now() - start;
    };
    Clock::duration thisEffect{};
    if (blocks % 2 == 0) {
      thisEffect = runEffect();
      engineTime += runEngine();
    } else {
      engineTime += runEngine();
      thisEffect = runEffect();
    }
    effectTime += thisEffect;
    state.SetIterationTime(std::chrono::duration<double>(thisEffect).count());
    ++blocks;
  }

  const double effectSeconds = std::chrono::duration<double>(effectTime).count() / static_cast<double>(blocks);
  const double engineSeconds = std::chrono::duration<double>(engineTime).count() / static_cast<double>(blocks);
  state.counters["effect_us"] = effectSeconds * 1e6;
  state.counters["engine_us"] = engineSeconds * 1e6;
  state.counters["effect/engine"] = effectSeconds / engineSeconds;
  state.counters["x_realtime"] = (kFrames / sampleRate) / effectSeconds;
  state.counters["in_knee"] = kneeShare;
}
BENCHMARK(BM_ProcessBlockVsEngine)
    ->ArgsProduct({{qt::kOversamplingNone, qt::kOversamplingGood, qt::kOversamplingOptimal,
                    qt::kOversamplingInsane, qt::kOversamplingAuto},
                   {44100, 48000}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The host saves and restores the state: WriteStateChunk into an empty chunk, ReadStateChunk of it.
void BM_StateRoundTrip(benchmark::State& state) {
  auto effect = CreateEffect();
  Set(*effect, qt::kInput, -14.9);
  qt::StateChunk chunk;
  for (auto _ : state) {
    chunk.Clear();
    effect->WriteStateChunk(chunk);
    benchmark::DoNotOptimize(effect->ReadStateChunk(chunk, 0));
    effect->ClearRecords();  // the in-process host keeps every follower notice of the restore
  }
  state.SetBytesProcessed(state.iterations() * chunk.Size());
}
BENCHMARK(BM_StateRoundTrip)->Unit(benchmark::kMicrosecond);

// ConfigureOversampling as the first block after a reset runs it on the audio thread: a new instance
// (oversamplers and dry buffers as constructed, for 512 frames) set up for 44.1 kHz and the block size.
// The heap gives its free pages back before each run, so the buffers land on fresh memory as in a
// new process, and the time includes the page faults of their first touch.
void BM_FirstReconfiguration(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const int blockSize = static_cast<int>(state.range(1));
  state.SetLabel(std::string(kModeNames[mode]) + " " + std::to_string(blockSize) + " frames");
  for (auto _ : state) {
    auto effect = CreateEffect();
    Set(*effect, qt::kOversampling, mode);
    effect->SetSampleRate(44100.0);
    effect->SetBlockSize(blockSize);
    malloc_trim(0);
    const auto start = Clock::now();
    effect->ConfigureOversampling();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
// A fixed count: each run builds an instance and returns the heap's pages, which costs far more
// than the reconfiguration measured in the modes without oversampling.
BENCHMARK(BM_FirstReconfiguration)
    ->ArgsProduct({{qt::kOversamplingNone, qt::kOversamplingGood, qt::kOversamplingOptimal,
                    qt::kOversamplingInsane, qt::kOversamplingAuto},
                   {1024}})
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A request for the mode already running with the same block size: the check that finds nothing to
// reconfigure, so the filters keep their signal.
void BM_RepeatedReconfiguration(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  state.SetLabel(std::string(kModeNames[mode]) + " 1024 frames");
  auto effect = CreateEffect();
  Set(*effect, qt::kOversampling, mode);
  effect->Reset(44100.0, 1024);
  for (auto _ : state) {
    effect->ApplyParamChange(qt::kOversampling, qt::kSourceHost, -1);
    effect->ConfigureOversampling();
  }
}
BENCHMARK(BM_RepeatedReconfiguration)
    ->Arg(qt::kOversamplingInsane)
    ->Arg(qt::kOversamplingAuto)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
