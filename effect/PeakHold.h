#pragma once

#include <cmath>

namespace qt {

// The meters' peak rule: a peak is the signed sample of largest magnitude seen so far; of equal
// magnitudes the first stays, and a NaN never becomes the peak.
//
// Multiplies samples[0..n) by gain in place and raises peak by the products, as if comparing them
// one by one; true when the peak rose. One pass finds the block's largest magnitude in eight
// independent lanes (no compare waits for the one before it); the sample that wins, the first of
// that magnitude, is looked for only when it beats the held peak.
inline bool ScaleAndRaisePeak(double* samples, int n, double gain, double& peak) {
  constexpr int kLanes = 8;
  double lanes[kLanes] = {};
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (int k = 0; k < kLanes; ++k) {
      const double magnitude = std::fabs(samples[i + k] *= gain);
      lanes[k] = magnitude > lanes[k] ? magnitude : lanes[k];
    }
  }
  double largest = 0.0;
  for (; i < n; ++i) {
    const double magnitude = std::fabs(samples[i] *= gain);
    largest = magnitude > largest ? magnitude : largest;
  }
  for (const double lane : lanes) largest = lane > largest ? lane : largest;

  if (!(largest > std::fabs(peak))) return false;
  for (i = 0; i < n; ++i) {
    if (std::fabs(samples[i]) == largest) {
      peak = samples[i];
      return true;
    }
  }
  return false;
}

}  // namespace qt
