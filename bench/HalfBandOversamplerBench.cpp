/*
 * Times the half-band oversampler's round trip up and back down with Google Benchmark. The
 * callback only copies, so the time measured is the oversampler's own filtering. One benchmark
 * sweeps single oversamplers over four factors. The other nests two 16x oversamplers, the inner
 * one running inside the outer one's callback. Each iteration processes one stereo block in place,
 * and throughput is reported in host frames.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/HalfBandOversampler.h"

namespace {

constexpr int kFrames = 512;
constexpr int kChannels = 2;

// The identity callback: what the oversampler hands in goes back out unchanged.
void CopyChannels(double** in, double** out, int n) {
  for (int c = 0; c < kChannels; ++c) std::copy(in[c], in[c] + n, out[c]);
}

struct StereoBlock {
  std::vector<double> left = std::vector<double>(kFrames, 0.25);
  std::vector<double> right = std::vector<double>(kFrames, -0.25);
  // Points into this object's own vectors, so a StereoBlock must stay where it was built.
  double* channels[kChannels] = {left.data(), right.data()};
};

// Up, copy, down at 2x to 16x: stereo blocks of 512 frames, in place as the effect runs it.
void BM_OversamplerRoundTrip(benchmark::State& state) {
  qt::HalfBandOversampler oversampler(static_cast<int>(state.range(0)), true, kChannels, kChannels);
  StereoBlock block;
  for (auto _ : state) {
    oversampler.RunOversampled(block.channels, block.channels, kFrames, kChannels, kChannels,
                               [](double** in, double** out, int n) { CopyChannels(in, out, n); });
    // DoNotOptimize and ClobberMemory keep the compiler from dropping in-place writes that nothing
    // reads afterwards.
    benchmark::DoNotOptimize(block.left.data());
    benchmark::ClobberMemory();
  }
  // Counts host frames, not oversampled ones, so every factor is compared per frame of audio.
  state.SetItemsProcessed(state.iterations() * kFrames);
  // range(0) is a power-of-two exponent; for example, 3 gives "8x".
  state.SetLabel(std::to_string(1 << state.range(0)) + "x");
}
// Exponents 1 to 4 give 2x, 4x, 8x and 16x.
BENCHMARK(BM_OversamplerRoundTrip)->DenseRange(1, 4);

// 256x as the effect nests it: an outer 16x oversampler whose callback runs an inner 16x one in place.
void BM_NestedOversamplerRoundTrip256x(benchmark::State& state) {
  qt::HalfBandOversampler outer(4, true, kChannels, kChannels);
  qt::HalfBandOversampler inner(4, true, kChannels, kChannels);
  StereoBlock block;
  for (auto _ : state) {
    outer.RunOversampled(block.channels, block.channels, kFrames, kChannels, kChannels,
                         [&inner](double** in, double** out, int n) {
                           // The inner oversampler works in place on whatever buffers and length
                           // the outer one passes.
                           inner.RunOversampled(in, in, n, kChannels, kChannels,
                                                [](double** i, double** o, int m) { CopyChannels(i, o, m); });
                           // The outer callback must still fill its out buffers itself.
                           CopyChannels(in, out, n);
                         });
    benchmark::DoNotOptimize(block.left.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_NestedOversamplerRoundTrip256x);

}  // namespace
