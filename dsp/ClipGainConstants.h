#pragma once

namespace qt {

// The constants of the clipper's gain computation, each used as the double written here.
// Cubic fit of log2(m) on [0.5, 1), at most 0.008 dB off; all four are exact in single precision.
inline constexpr double kLog2FitC3 = 1.2314958572387695;
inline constexpr double kLog2FitC2 = 4.11852502822876;
inline constexpr double kLog2FitC1 = 6.021970272064209;
inline constexpr double kLog2FitC0 = 3.1339645385742188;
inline constexpr double kLog10Of2 = 0.3010299956639812;
inline constexpr double kLn10 = 2.302585092994046;

}  // namespace qt
