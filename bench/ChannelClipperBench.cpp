/*
 * Times ChannelClipper::Process on one 512-frame mono block, with a ratio of 1000, 6 dB knees and
 * -6 dB ceilings for both polarities, and reports frames processed as items.
 */
#include "dsp/ChannelClipper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A signal that spends much of its time in a 6 dB knee below a -6 dB ceiling.
std::vector<double> KneeHeavySignal(int frames) {
  std::vector<double> signal(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) signal[static_cast<size_t>(i)] = 0.6 * std::sin(0.013 * i) + 0.2 * std::sin(0.31 * i);
  return signal;
}

void BM_ChannelClipperProcess(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  qt::ChannelClipper clipper;
  clipper.SetRatio(1000);
  clipper.SetPositiveKneeWidth(6.0);
  clipper.SetNegativeKneeWidth(6.0);
  clipper.SetPositiveCeiling(-6.0);
  clipper.SetNegativeCeiling(-6.0);
  const std::vector<double> source = KneeHeavySignal(frames);
  std::vector<double> block(source.size());
  for (auto _ : state) {
    // Restoring the unclipped source on each pass makes every iteration clip the same input rather
    // than output that is already clipped.
    block = source;
    clipper.Process(block.data(), frames);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_ChannelClipperProcess)->Arg(512);

}  // namespace
