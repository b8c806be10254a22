#pragma once

#include <string_view>
#include <vector>

namespace qt::aax {

// One channel configuration with its buses: the channel count of each input and each output bus.
struct AaxChannelConfig {
  std::vector<int> inputBuses;
  std::vector<int> outputBuses;
};

struct AaxChannelIo {
  std::vector<AaxChannelConfig> configs;
  int maxInputBuses = 0;
  int maxOutputBuses = 0;
};

// Parses a channel I/O text such as "1-1 2-2" or "2.1-2": configurations separated by blanks,
// inputs and outputs by "-", buses by ".". A configuration that is not of that form is skipped.
AaxChannelIo ParseChannelIo(std::string_view text);

}  // namespace qt::aax
