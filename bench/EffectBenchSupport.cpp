/*
 * Gives the effect benchmarks an initialised effect, host-style parameter setting and a normalised
 * chord-like test signal, plus helpers for its knee share, a median and loading one block into
 * stereo buffers; all effects share one editor loop and data home.
 */
#include "bench/EffectBenchSupport.h"


#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "bench/PrivateDataHome.h"
#include "effect/CreatePluginInstance.h"
#include "platform/framework/EditorLoop.h"

namespace qt::bench {
namespace {

EditorLoop& Loop() {
  static PrivateDataHome dataHome;
  // The data home is built before the loop, so at exit the loop is destroyed first.
  static EditorLoop loop;
  return loop;
}

}  // namespace

std::unique_ptr<QuorvaTrelix> CreateEffect() {
  std::unique_ptr<QuorvaTrelix> effect(CreatePluginInstance(InstanceInfo{&Loop()}));
  effect->Initialize();
  return effect;
}

void Set(QuorvaTrelix& effect, int paramIdx, double value) {
  StoreParamValue(effect.ParamAt(paramIdx), value);
  effect.ApplyParamChange(paramIdx, kSourceHost, -1);
}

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
          // Partial k has amplitude 1/k, and the phase offset 0.3*k*c sets the channels apart.
          sum += std::sin(2.0 * std::numbers::pi * fundamental * k * t + 0.3 * k * c) / k;
        }
      }
      // The envelope restarts at 1 every quarter second; 0.2 s into a beat it is exp(-0.6), about
      // 0.55.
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

double KneeShare(const std::vector<std::vector<double>>& signal) {
  long inside = 0;
  long total = 0;
  for (const auto& channel : signal) {
    for (const double x : channel) {
      // A zero sample gives minus infinity, which counts as outside; inside means strictly between
      // -18 and -9 dB here.
      const double level = 20.0 * std::log10(std::fabs(x));
      inside += level > kCeilingDb - kKneeWidthDb / 2 && level < kCeilingDb + kKneeWidthDb / 2;
      ++total;
    }
  }
  return static_cast<double>(inside) / static_cast<double>(total);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For sorted {1,2,3,4}, middle is 2 and the result is (2+3)/2 = 2.5.
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Block::Load(const std::vector<std::vector<double>>& signal, int blockIndex) {
  for (int c = 0; c < kChannels; ++c) {
    // Block b starts at frame b*kFrames, so blockIndex must stay below kSignalBlocks.
    const auto first = signal[c].begin() + static_cast<std::ptrdiff_t>(blockIndex) * kFrames;
    std::copy(first, first + kFrames, samples[c].begin());
  }
}

}  // namespace qt::bench
