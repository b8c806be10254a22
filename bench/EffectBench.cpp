// The effect's block processing against the clipping engine's own nested round trip, the state
// round trip, and the cost of a reconfiguration on the audio thread.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/EffectBenchSupport.h"
#include "dsp/ChannelClipper.h"
#include "dsp/HalfBandOversampler.h"
#include "effect/OversamplingChoice.h"

namespace qt::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMatchBlocks = 4;

// The clipping engine alone, nested as the effect nests it: the outer and inner oversampler with the
// mode's factors around a clipper per channel; no gains, peaks or dry copies.
class ClippingEngine {
 public:
  explicit ClippingEngine(const qt::OversamplingChoice& choice)
      : mOuter(choice.outerExponent, true, kChannels, kChannels),
        mInner(choice.innerExponent, true, kChannels, kChannels) {
    mOuter.PrepareForBlockSize(kFrames);
    mInner.PrepareForBlockSize(kFrames);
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

  // The look for a filter holding a NaN, an infinity or an overflow that the effect makes after every
  // block; on finite audio it finds none.
  int BrokenChannels() const { return mOuter.BrokenChannels() | mInner.BrokenChannels(); }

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

// What looking for broken filters after every block costs on finite audio: one engine runs the
// signal's blocks over and over, followed by the look on every other pass over the signal, so that
// both kinds of block see the same blocks and the same memory; medians per block and their ratio.
// Small blocks show it most: the look costs the same for any block length.
void BM_BrokenFilterLook(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const int frames = static_cast<int>(state.range(1));
  state.SetLabel(std::string(kModeNames[mode]) + " 48000 Hz, " + std::to_string(frames) + " frames");
  const auto signal = MusicLikeSignal(48000.0);
  ClippingEngine engine(qt::ChooseOversampling(mode, 48000));
  Block block;
  std::vector<double> times[2];
  int broken = 0;
  std::int64_t blocks = 0;
  for (auto _ : state) {
    const bool look = (blocks / kSignalBlocks) % 2 != 0;
    block.Load(signal, static_cast<int>(blocks++ % kSignalBlocks));
    const auto start = Clock::now();
    engine.Process(block.channels, frames);
    if (look) broken |= engine.BrokenChannels();
    benchmark::ClobberMemory();
    times[look ? 1 : 0].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  if (broken != 0) state.SkipWithError("finite audio left a filter broken");
  const double plainUs = Median(times[0]);
  const double lookedUs = Median(times[1]);
  state.counters["plain_us"] = plainUs;
  state.counters["looked_us"] = lookedUs;
  state.counters["looked/plain"] = plainUs > 0.0 ? lookedUs / plainUs : 0.0;
}
BENCHMARK(BM_BrokenFilterLook)
    ->ArgsProduct({{qt::kOversamplingNone, qt::kOversamplingGood, qt::kOversamplingOptimal,
                    qt::kOversamplingInsane, qt::kOversamplingAuto},
                   {32, kFrames}})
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
}  // namespace qt::bench
