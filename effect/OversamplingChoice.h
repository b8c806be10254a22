#pragma once

namespace qt {

// What an oversampling mode (with, in "Auto", the whole-number sample rate) asks of the two nested
// oversamplers.
struct OversamplingChoice {
  int outerExponent;       // rate 2^outerExponent
  int innerExponent;
  int totalOversampling;   // the clipper's rate over the host rate ("Auto": 1536000 div rate)
  int latency;             // samples at the host rate: the chain's delay at DC, rounded

  bool operator==(const OversamplingChoice&) const = default;
};

// Fixed modes: None 1x/1x, Good 16x/1x, Optimal 16x/2x, Insane 16x/16x. "Auto" (and any value
// outside the modes): the largest internal factor up to 32 that keeps the internal rate at or below
// 1,536,000 Hz, with a total of 1536000 div rate (at least 1); a rate below 1 Hz gets no
// oversampling and a total of 1.
OversamplingChoice ChooseOversampling(int mode, int wholeSampleRate);

}  // namespace qt
