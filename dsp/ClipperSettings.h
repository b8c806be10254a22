#pragma once

namespace qt {

// One side of the clipper, in dB: its ceiling, knee width and the knee's two edges.
struct ClipperSide {
  double ceiling;
  double width;
  double kneeLow;
  double kneeHigh;
};

// Everything the gain computation reads, copied at once so that a block uses one consistent set.
struct ClipperSettings {
  ClipperSide positive;
  ClipperSide negative;
  double slope;
};

}  // namespace qt
