#pragma once

#include "dsp/ClipperSettings.h"

namespace qt {

// The clipper's gain computation on whole vectors, dispatched at run time to the widest instruction
// set the CPU offers. Every gain is the scalar computation's up to the exponential (Highway's, within
// 1 ulp of exp); a reduction of exactly 0 dB gives a gain of exactly 1 without it.

// Subtracts inputOffset from each sample, multiplies it by its gain in place and returns the smallest
// gain applied: 1.0 when none was smaller or count <= 0. A NaN gain never becomes the smallest.
double ClipSamples(const ClipperSettings& settings, double inputOffset, double* samples, int count);

// The gain of each of count samples; x and gains may be the same array.
void ComputeClipGains(const ClipperSettings& settings, const double* x, double* gains, int count);

}  // namespace qt
