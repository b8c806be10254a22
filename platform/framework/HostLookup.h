#pragma once

#include <string_view>

namespace qt {

// Codes for the host application, from its product name.
enum HostCode : int {
  kHostUnknown = -1,
  kHostLogic = 21,
};

// The code of the host whose product name is given; the match ignores case.
int LookUpHost(std::string_view productName);

}  // namespace qt
