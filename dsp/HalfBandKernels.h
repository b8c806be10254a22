#pragma once

#include "dsp/HalfBandSections.h"

namespace qt {

// Consecutive octave steps of the half-band filter run as one cascade for a pair of channels, both
// paths and both channels in four lanes, dispatched at run time to the widest instruction set the CPU
// offers. Each step's arithmetic is the scalar one's, so the results are the same to the bit; only
// the schedule differs: the steps run sample by sample together instead of one after the other over
// the block, the last step one sample behind (up) or ahead (down) of the others, so that the
// recurrences of different steps overlap instead of waiting for each other.
//
// steps[0 .. depth) are the sections of steps first .. first + depth - 1 (0: base to 2x, 1: 2x to 4x,
// 2: 4x to 8x, 3: 8x to 16x); the valid pairs (first, depth) are first 0 with depth 1 to 4, and any
// first with depth 1. With stereo off only channel 0 is run: in1 and out1 must then be in0 and out0,
// and channel 1's state is left as it was.

// Reads count samples per channel and writes count x 2^depth.
void UpsampleThroughSteps(HalfBandSections* steps, int first, int depth, const double* in0, const double* in1,
                          double* out0, double* out1, int count, bool stereo);

// Reads count x 2^depth samples per channel and writes count.
void DownsampleThroughSteps(HalfBandSections* steps, int first, int depth, const double* in0, const double* in1,
                            double* out0, double* out1, int count, bool stereo);

}  // namespace qt
