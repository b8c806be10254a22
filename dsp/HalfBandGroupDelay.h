#pragma once

namespace qt {

// How long, in base-rate samples, a HalfBandOversampler at factor exponent 0..4 delays the
// low-frequency part of the signal it runs through an identity callback: the group delay at DC of
// its up- and down-sampling stages, which is the first moment of its impulse response.
double HalfBandGroupDelay(int factorExponent);

}  // namespace qt
