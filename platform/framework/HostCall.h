#pragma once

namespace qt {

// One call into the host, as a format wrapper makes it.
struct HostCall {
  enum class Kind { kBeginEdit, kPerformEdit, kEndEdit, kLatencyChanged, kResizeView, kUpdateDisplay, kValuesChanged };
  Kind kind;
  int paramIdx = 0;
  double normalized = 0.0;
  int width = 0;
  int height = 0;
};

}  // namespace qt
