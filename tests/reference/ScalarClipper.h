#pragma once

#include "dsp/ClipperSettings.h"

namespace qt::reference {

// The clipper's gain computation in its plain scalar form, one sample at a time with std::exp: the
// reference every vector path is compared with and the baseline the benchmarks measure against.
double ScalarClipGain(const ClipperSettings& settings, double x);

// ChannelClipper::Process in scalar form: returns the smallest gain applied, 1.0 for none.
double ScalarClipSamples(const ClipperSettings& settings, double inputOffset, double* samples, int count);

}  // namespace qt::reference
