#pragma once

#include <optional>
#include <vector>

namespace qt {

// A saved state read and checked, before any of it is applied: where it ends in its chunk and, per
// parameter in index order, the value it gives (none: that parameter keeps its value).
struct StateValues {
  int end = -1;
  std::vector<std::optional<double>> values;
};

}  // namespace qt
