#pragma once

#include <memory>
#include <vector>

#include "effect/QuorvaTrelix.h"

// What the effect benchmarks share: a running effect instance, its parameters and a test signal.
namespace qt::bench {

constexpr int kFrames = 512;
constexpr int kChannels = 2;
constexpr int kSignalBlocks = 64;
constexpr double kClipperRatio = 1000.0;
// With MusicLikeSignal, about half the samples lie inside the knee and a tenth above it.
constexpr double kCeilingDb = -13.5;
constexpr double kKneeWidthDb = 9.0;
constexpr double kLowestKneeShare = 0.4;
constexpr double kHighestKneeShare = 0.6;

inline const char* const kModeNames[] = {"None", "Good", "Optimal", "Insane", "Auto"};

// An initialised instance whose per-user folder lies in a private data home, removed at exit.
std::unique_ptr<QuorvaTrelix> CreateEffect();

// Sets a parameter as host automation does.
void Set(QuorvaTrelix& effect, int paramIdx, double value);

// A chord of three notes with six partials each, struck every quarter second and decaying: a level
// that keeps moving through the knee and beyond it, as music does. kSignalBlocks x kFrames frames per
// channel, peak 1.0 over both channels.
std::vector<std::vector<double>> MusicLikeSignal(double sampleRate);

// The share of samples whose level lies inside the knee of kCeilingDb and kKneeWidthDb.
double KneeShare(const std::vector<std::vector<double>>& signal);

// The middle value, or the mean of the two middle ones; 0 for none.
double Median(std::vector<double> values);

// Stereo working buffers for one block of kFrames.
struct Block {
  std::vector<double> samples[kChannels] = {std::vector<double>(kFrames), std::vector<double>(kFrames)};
  double* channels[kChannels] = {samples[0].data(), samples[1].data()};

  void Load(const std::vector<std::vector<double>>& signal, int blockIndex);
};

}  // namespace qt::bench
