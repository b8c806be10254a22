#pragma once

#include <array>
#include <span>

namespace qt {

// The first-order allpass sections of one octave step of the half-band filter for a pair of channels,
// laid out in the four lanes the kernels run side by side: (channel 0 path 0, channel 0 path 1,
// channel 1 path 0, channel 1 path 1). Section 2p of path 0 and section 2p + 1 of path 1 share one
// group of four lanes; an odd last section is path 0 alone, with coefficient 0 in path 1's lanes.
class HalfBandSections {
 public:
  static constexpr int kLanes = 4;
  static constexpr int kMaxGroups = 6;

  // Copies in a coefficient set of 12, 4, 3 or 2 values with all state 0; other sizes throw
  // std::invalid_argument.
  explicit HalfBandSections(std::span<const double> coefficients);

  int Count() const { return mCount; }
  // The octave step the set's size belongs to: 0 (12, base to 2x), 1 (4), 2 (3) or 3 (2, 8x to 16x).
  int Step() const;
  void ClearState();

  // A section output of this size or more is taken for the trace of a sample that no signal is: a NaN,
  // an infinity or an overflow. No audio comes near it, and the filters' gain over every step (below
  // 1e11) keeps a state below it far from overflowing.
  static constexpr double kBrokenMagnitude = 1e150;
  // Bit c set when channel c's outputs hold a NaN or a magnitude of kBrokenMagnitude or more: once
  // there, a NaN never leaves a recursive section, so every later output of the channel would be NaN.
  // A NaN or an infinity that entered always reaches some output, so the inputs need no look.
  int BrokenChannels() const;
  // Channel 0 or 1 back to silence; the other channel's state stays as it is.
  void ClearChannel(int channel);

  // Group g's four lanes start at 4 g.
  const double* Coefficients() const { return mCoefficients.data(); }
  double* PrevInputs() { return mPrevInputs.data(); }
  double* PrevOutputs() { return mPrevOutputs.data(); }

 private:
  alignas(32) std::array<double, kLanes * kMaxGroups> mCoefficients{};
  alignas(32) std::array<double, kLanes * kMaxGroups> mPrevInputs{};
  alignas(32) std::array<double, kLanes * kMaxGroups> mPrevOutputs{};
  int mCount = 0;
};

}  // namespace qt
