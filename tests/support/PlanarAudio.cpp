/*
 * Fills each channel with amplitude times sin(0.05 i) and records each channel's data pointer. The
 * copy rebuilds its pointers from its own copied samples, so they never point into the source.
 */
#include "tests/support/PlanarAudio.h"

#include <cmath>
#include <cstddef>

namespace qt::test {

Planar::Planar(int channels, int frames, double amplitude)
    : samples(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames))) {
  for (auto& channel : samples) {
    // With amplitude 0 every sample is 0, which is how the tests make empty output buffers.
    for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = amplitude * std::sin(0.05 * static_cast<double>(i));
    pointers.push_back(channel.data());
  }
}

// A copy points at its own samples.
Planar::Planar(const Planar& other) : samples(other.samples) {
  for (auto& channel : samples) pointers.push_back(channel.data());
}

}  // namespace qt::test
