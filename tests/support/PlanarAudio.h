#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace qt::test {

// Planar test audio with writable channel pointers, in either sample type: a sine of the given
// amplitude on every channel. A copy points at its own samples.
template <typename Sample>
struct PlanarAudio {
  PlanarAudio(int channels, int frames, double amplitude = 0.0)
      : samples(static_cast<std::size_t>(channels), std::vector<Sample>(static_cast<std::size_t>(frames))) {
    for (auto& channel : samples) {
      for (std::size_t i = 0; i < channel.size(); ++i) {
        channel[i] = static_cast<Sample>(amplitude * std::sin(0.05 * static_cast<double>(i)));
      }
    }
    Point();
  }
  PlanarAudio(const PlanarAudio& other) : samples(other.samples) { Point(); }
  PlanarAudio& operator=(const PlanarAudio&) = delete;

  Sample** Pointers() { return pointers.data(); }

  std::vector<std::vector<Sample>> samples;
  std::vector<Sample*> pointers;

 private:
  void Point() {
    for (auto& channel : samples) pointers.push_back(channel.data());
  }
};

using Planar = PlanarAudio<double>;

}  // namespace qt::test
