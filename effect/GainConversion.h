#pragma once

#include <cmath>

namespace qt {

// dB to linear gain is exp(dB x 0.1151292546497): a shortened ln(10)/20 (in full, 0.11512925464970229),
// kept so that gains and links land on the same doubles as the saved states and presets expect.
inline constexpr double kDbToGainExponent = 0.1151292546497;
// Linear gain to dB is ln|gain| x 8.685889638065037 (20 / ln 10).
inline constexpr double kGainToDbFactor = 8.685889638065037;

inline double DbToGain(double db) { return std::exp(db * kDbToGainExponent); }
inline double GainToDb(double gain) { return std::log(std::fabs(gain)) * kGainToDbFactor; }

}  // namespace qt
