#pragma once

#include <array>

namespace qt {

// Allpass coefficients of the four octave steps of the half-band oversampler. Even indices belong to
// path 0, odd ones to path 1. Every step keeps the band up to 0.49 of the base rate and removes the
// images it creates or folds back, from 0.51 of the base rate up to half its higher rate; the long set,
// with by far the narrowest transition band, runs only at the lowest rate.

// Base rate to 2x: at least 104.5 dB down from 0.51 of the base rate.
inline constexpr std::array<double, 12> kHalfBandBaseTo2x = {
    0.036681502163648017, 0.13654762463195794, 0.27463175937945444, 0.4231386174365671,
    0.5610986978791953,   0.6775400499741618,  0.769741833863227,   0.8398896248496389,
    0.892260818003879,    0.9315419599631839,  0.9620945483780842,  0.9878163707328959,
};

// 2x to 4x: at least 118.5 dB down from 1.51 of the base rate.
inline constexpr std::array<double, 4> kHalfBand2xTo4x = {
    0.04189399199765617, 0.168903482439952, 0.39056077292116603, 0.7438957482684793,
};

// 4x to 8x: at least 135.5 dB down from 3.51 of the base rate.
inline constexpr std::array<double, 3> kHalfBand4xTo8x = {
    0.05574868081130205, 0.24305119574153072, 0.646699131192682,
};

// 8x to 16x: at least 125.5 dB down from 7.51 of the base rate.
inline constexpr std::array<double, 2> kHalfBand8xTo16x = {
    0.10717745346023573, 0.5309143535450456,
};

}  // namespace qt
