#pragma once

#include <string>

#include "platform/framework/StateChunk.h"

namespace qt {

// One preset slot of the framework: a name and, once filled, a saved state.
struct PresetSlot {
  std::string name;
  bool filled = false;
  StateChunk state;
};

}  // namespace qt
