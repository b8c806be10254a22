// The speed of the vector paths against the scalar form of the same algorithms, and the memory an
// instance holds. Each benchmark times its scalar and fast runs alternately on the same input, round
// after round, and keeps the median of each; the ratio of the medians is the figure that counts. At
// the end the program prints the whole table, the instruction set the dispatcher chose and resident
// memory per instance by block size and mode.
#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <hwy/highway.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/EffectBenchSupport.h"
#include "bench/ScalarEffectChain.h"
#include "dsp/ChannelClipper.h"
#include "dsp/HalfBandOversampler.h"
#include "effect/OversamplingChoice.h"
#include "tests/reference/ScalarClipper.h"
#include "tests/reference/ScalarOversampler.h"

namespace qt::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Row {
  double scalarNs;
  double fastNs;
};

// The last (longest) run of each benchmark, by its table label.
std::map<std::string, Row>& Results() {
  static std::map<std::string, Row> results;
  return results;
}

double NanosecondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  benchmark::ClobberMemory();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// One round per iteration: prepare() loads the input, then scalar and fast run in alternating order.
// Times are per unit (host frame or sample) of one call.
void TimePair(benchmark::State& state, const std::string& label, double unitsPerCall,
              const std::function<void()>& prepare, const std::function<void()>& scalar,
              const std::function<void()>& fast) {
  std::vector<double> scalarTimes;
  std::vector<double> fastTimes;
  bool scalarFirst = true;
  for (auto _ : state) {
    prepare();
    if (scalarFirst) {
      scalarTimes.push_back(NanosecondsOf(scalar));
      fastTimes.push_back(NanosecondsOf(fast));
    } else {
      fastTimes.push_back(NanosecondsOf(fast));
      scalarTimes.push_back(NanosecondsOf(scalar));
    }
    scalarFirst = !scalarFirst;
  }
  const Row row{Median(scalarTimes) / unitsPerCall, Median(fastTimes) / unitsPerCall};
  state.counters["scalar_ns"] = row.scalarNs;
  state.counters["fast_ns"] = row.fastNs;
  state.counters["ratio"] = row.scalarNs / row.fastNs;
  state.SetLabel(label);
  Results()[label] = row;
}

// A clipper set up as the effect sets it for the benchmarks' knee.
ChannelClipper BenchClipper() {
  ChannelClipper clipper;
  clipper.SetRatio(kClipperRatio);
  clipper.SetPositiveKneeWidth(kKneeWidthDb);
  clipper.SetNegativeKneeWidth(kKneeWidthDb);
  clipper.SetPositiveCeiling(kCeilingDb);
  clipper.SetNegativeCeiling(kCeilingDb);
  return clipper;
}

std::string ModeLabel(int mode, int sampleRate) {
  static const char* const kLabels[] = {"None (1x)", "Good (16x)", "Optimal (32x)", "Insane (256x)", "Auto"};
  char rate[16];
  std::snprintf(rate, sizeof rate, " %.1f kHz", sampleRate / 1000.0);
  return kLabels[mode] + std::string(rate);
}

// The effect's ProcessBlock against the scalar chain, 512-frame stereo blocks of music.
void BM_EffectVsScalar(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const int sampleRate = static_cast<int>(state.range(1));
  const auto signal = MusicLikeSignal(sampleRate);

  auto effect = CreateEffect();
  Set(*effect, kPositiveKneeWidth, kKneeWidthDb);  // "Link knee" and "Link ceiling" are on
  Set(*effect, kPositiveCeiling, kCeilingDb);
  Set(*effect, kOversampling, mode);
  effect->Reset(sampleRate, kFrames);
  ScalarEffectChain scalar(ChooseOversampling(mode, sampleRate), BenchClipper().Snapshot(), kFrames);

  Block scalarBlock;
  Block scalarOutput;
  Block fastBlock;
  Block fastOutput;
  int blockIndex = 0;
  const auto prepare = [&] {
    scalarBlock.Load(signal, blockIndex);
    fastBlock.Load(signal, blockIndex);
    blockIndex = (blockIndex + 1) % kSignalBlocks;
  };
  const auto runScalar = [&] { scalar.Process(scalarBlock.channels, scalarOutput.channels, kFrames); };
  const auto runFast = [&] { effect->Process(fastBlock.channels, fastOutput.channels, kFrames, kChannels); };

  // The same signal path: outputs agree up to the last-bit differences of the clipper's exponential.
  for (int b = 0; b < 4; ++b) {
    prepare();
    runScalar();
    runFast();
    for (int c = 0; c < kChannels; ++c) {
      for (int i = 0; i < kFrames; ++i) {
        if (!(std::fabs(scalarOutput.samples[c][i] - fastOutput.samples[c][i]) <= 1e-12)) {
          state.SkipWithError("the effect and the scalar chain do not give the same output");
          return;
        }
      }
    }
  }
  TimePair(state, ModeLabel(mode, sampleRate), kFrames, prepare, runScalar, runFast);
}
BENCHMARK(BM_EffectVsScalar)
    ->Args({kOversamplingNone, 48000})
    ->Args({kOversamplingGood, 48000})
    ->Args({kOversamplingOptimal, 48000})
    ->Args({kOversamplingInsane, 48000})
    ->Args({kOversamplingAuto, 44100})
    ->Unit(benchmark::kMicrosecond);

// The clipper alone on one channel, every sample inside the knee: time per sample.
void BM_ClipperInTheKnee(benchmark::State& state) {
  ChannelClipper clipper = BenchClipper();
  const ClipperSettings settings = clipper.Snapshot();

  std::mt19937 random(3);
  std::uniform_real_distribution<double> kneeDb(kCeilingDb - kKneeWidthDb / 2 + 0.01, kCeilingDb + kKneeWidthDb / 2 - 0.01);
  std::vector<double> source(kFrames);
  for (std::size_t i = 0; i < source.size(); ++i) {
    source[i] = std::pow(10.0, kneeDb(random) / 20) * (i % 3 == 0 ? -1.0 : 1.0);
  }
  std::vector<double> scalarBlock(kFrames);
  std::vector<double> fastBlock(kFrames);
  TimePair(
      state, "clipper alone, per sample, in the knee", kFrames,
      [&] {
        scalarBlock = source;
        fastBlock = source;
      },
      [&] { reference::ScalarClipSamples(settings, clipper.GetInputOffset(), scalarBlock.data(), kFrames); },
      [&] { clipper.Process(fastBlock.data(), kFrames); });
}
BENCHMARK(BM_ClipperInTheKnee)->Unit(benchmark::kMicrosecond);

// Up to 16x and back down, the callback copying, stereo blocks in place: time per host frame.
void BM_Oversampler16xIdentity(benchmark::State& state) {
  const auto copy = [](double** in, double** out, int n) {
    for (int c = 0; c < kChannels; ++c) std::copy(in[c], in[c] + n, out[c]);
  };
  reference::ScalarOversampler scalar(4, kChannels, kFrames);
  HalfBandOversampler fast(4, true, kChannels, kChannels);
  fast.PrepareForBlockSize(kFrames);
  const auto signal = MusicLikeSignal(48000.0);
  Block scalarBlock;
  Block fastBlock;
  int blockIndex = 0;
  TimePair(
      state, "16x up+down, stereo, identity", kFrames,
      [&] {
        scalarBlock.Load(signal, blockIndex);
        fastBlock.Load(signal, blockIndex);
        blockIndex = (blockIndex + 1) % kSignalBlocks;
      },
      [&] { scalar.RunOversampled(scalarBlock.channels, scalarBlock.channels, kFrames, copy); },
      [&] { fast.RunOversampled(fastBlock.channels, fastBlock.channels, kFrames, kChannels, kChannels, copy); });
}
BENCHMARK(BM_Oversampler16xIdentity)->Unit(benchmark::kMicrosecond);

// Resident set of the process in MiB.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long total = 0;
  long resident = 0;
  statm >> total >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What one instance adds to the resident set once the host set it up for the maximum block size in
// the mode and it processed one block of that size, at 48 kHz; MiB.
double InstanceResidentMiB(int mode, int blockSize) {
  malloc_trim(0);
  const double before = ResidentMiB();
  auto effect = CreateEffect();
  Set(*effect, kOversampling, mode);
  effect->Reset(48000.0, blockSize);
  std::vector<double> left(static_cast<std::size_t>(blockSize), 0.25);
  std::vector<double> right(static_cast<std::size_t>(blockSize), -0.25);
  double* channels[kChannels] = {left.data(), right.data()};
  effect->Process(channels, channels, blockSize, kChannels);
  const double after = ResidentMiB();
  effect.reset();
  return after - before - 2.0 * static_cast<double>(blockSize) * sizeof(double) / (1024.0 * 1024.0);
}

const char* ChosenInstructionSet() {
  const std::int64_t targets = hwy::SupportedTargets() & HWY_TARGETS;
  return hwy::TargetName(targets & -targets);  // the lowest bit is the best target
}

void PrintReport() {
  struct Target {
    std::string label;
    double ratio;
  };
  const Target rows[] = {{ModeLabel(kOversamplingNone, 48000), 3.0},
                         {ModeLabel(kOversamplingGood, 48000), 3.0},
                         {ModeLabel(kOversamplingOptimal, 48000), 3.0},
                         {ModeLabel(kOversamplingInsane, 48000), 4.0},
                         {ModeLabel(kOversamplingAuto, 44100), 3.0},
                         {"clipper alone, per sample, in the knee", 3.0},
                         {"16x up+down, stereo, identity", 2.5}};
  std::printf("\nScalar form against the fast path, ns per host-rate stereo frame (clipper: per sample),\n"
              "medians of interleaved rounds; instruction set chosen: %s\n\n",
              ChosenInstructionSet());
  std::printf("| %-40s | %10s | %10s | %7s | %7s |\n", "", "scalar", "fast", "ratio", "target");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(42, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(9, '-').c_str(), std::string(9, '-').c_str());
  for (const Target& target : rows) {
    const auto found = Results().find(target.label);
    if (found == Results().end()) continue;
    const Row& row = found->second;
    std::printf("| %-40s | %10.1f | %10.1f | %6.2fx | >= %.1fx |\n", target.label.c_str(), row.scalarNs, row.fastNs,
                row.scalarNs / row.fastNs, target.ratio);
  }

  // Up to the largest block a host announces in practice; the target is 10 MB (9.54 MiB) for each.
  const int blockSizes[] = {512, 4096, 8192, 65536, 1048576};
  std::printf("\nResident memory per instance after set-up at 48 kHz, MiB (target: at most 10 MB = 9.54 MiB)\n\n"
              "| %-14s |",
              "max block size");
  for (const char* name : kModeNames) std::printf(" %8s |", name);
  std::printf("\n|%s|", std::string(16, '-').c_str());
  for (std::size_t m = 0; m < std::size(kModeNames); ++m) std::printf("%s|", std::string(10, '-').c_str());
  std::printf("\n");
  InstanceResidentMiB(kOversamplingInsane, 512);  // the first instance also pays for shared set-up
  for (const int blockSize : blockSizes) {
    std::printf("| %14d |", blockSize);
    for (int mode = kOversamplingNone; mode <= kOversamplingAuto; ++mode) {
      std::printf(" %8.2f |", InstanceResidentMiB(mode, blockSize));
    }
    std::printf("\n");
  }
}

}  // namespace
}  // namespace qt::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qt::bench::PrintReport();
  return 0;
}
