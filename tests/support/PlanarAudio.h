#pragma once

#include <vector>

namespace qt::test {

// Planar test audio with writable channel pointers: a sine of the given amplitude on every channel.
struct Planar {
  Planar(int channels, int frames, double amplitude = 0.0);
  Planar(const Planar& other);
  Planar& operator=(const Planar&) = delete;

  double** Pointers() { return pointers.data(); }
  std::vector<std::vector<double>> samples;
  std::vector<double*> pointers;
};

}  // namespace qt::test
