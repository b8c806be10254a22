/*
 * Builds a stereo test signal and runs an input buffer through a hosted plug-in in fixed-size
 * blocks, then measures peak levels. Render sizes the output to match the input. For each block it
 * points per-channel planar pointers at that block's offset in both buffers and makes one
 * HostedPlugin::Process call. PeakDb measures both whole buffers after the last block.
 */
#include "tools/host/Render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qt::host {
namespace {

double PeakDb(const AudioBuffer& buffer) {
  double peak = 0.0;
  for (const auto& channel : buffer.channels) {
    for (double s : channel) peak = std::max(peak, std::fabs(s));
  }
  // Silence or an empty buffer gives -200 instead of log10(0), the same floor RenderSummary starts
  // from; a peak of 0.5 gives about -6.02 dB.
  return peak > 0.0 ? 20.0 * std::log10(peak) : -200.0;
}

}  // namespace

AudioBuffer MakeTestSignal(double sampleRate) {
  AudioBuffer buffer;
  buffer.sampleRate = sampleRate;
  // Two seconds of frames: 96000 at 48000 Hz.
  const size_t frames = static_cast<size_t>(sampleRate * 2.0);
  buffer.channels.assign(2, std::vector<double>(frames));
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    // fmod restarts the envelope every half second, so four bursts each start at 1.6 and fall by
    // e^-1.5 (to about 0.36) before the next one.
    const double envelope = 1.6 * std::exp(-3.0 * std::fmod(t, 0.5));
    const double chord = std::sin(kTwoPi * 110.0 * t) + 0.5 * std::sin(kTwoPi * 277.2 * t) +
                         0.3 * std::sin(kTwoPi * 329.6 * t);
    // The chord's partial amplitudes sum to at most 1.8, so dividing keeps it within ±1 and the
    // envelope sets the peak to at most 1.6, about +4.1 dBFS.
    buffer.channels[0][i] = envelope * chord / 1.8;
    // The right channel is 0.8 of the left plus a small 3520 Hz tone, so the two channels differ.
    buffer.channels[1][i] = envelope * chord / 1.8 * 0.8 + 0.05 * std::sin(kTwoPi * 3520.0 * t);
  }
  return buffer;
}

RenderSummary Render(HostedPlugin& plugin, const AudioBuffer& input, AudioBuffer& output, int blockSize) {
  const int channels = static_cast<int>(input.channels.size());
  const int frames = input.Frames();
  output.sampleRate = input.sampleRate;
  output.channels.assign(input.channels.size(), std::vector<double>(static_cast<size_t>(frames)));

  RenderSummary summary;
  std::vector<double*> in(static_cast<size_t>(channels));
  std::vector<double*> out(static_cast<size_t>(channels));
  for (int start = 0; start < frames; start += blockSize) {
    // The last block takes what is left: 96000 frames in blocks of 512 give 187 full blocks and
    // one of 256, so 188 blocks.
    const int n = std::min(blockSize, frames - start);
    for (int c = 0; c < channels; ++c) {
      // Hosts do not promise writable inputs; hand the plug-in a read-only view of the source.
      in[static_cast<size_t>(c)] = const_cast<double*>(input.channels[static_cast<size_t>(c)].data()) + start;
      out[static_cast<size_t>(c)] = output.channels[static_cast<size_t>(c)].data() + start;
    }
    plugin.Process(in.data(), out.data(), n);
    ++summary.blocks;
  }
  summary.inputPeakDb = PeakDb(input);
  summary.outputPeakDb = PeakDb(output);
  return summary;
}

}  // namespace qt::host
