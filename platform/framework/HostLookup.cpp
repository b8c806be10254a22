/*
 * Maps a host's product name to a HostCode by a case-insensitive substring match; the unsigned
 * char cast keeps tolower defined for bytes above 127.
 */
#include "platform/framework/HostLookup.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qt {

int LookUpHost(std::string_view productName) {
  std::string lower(productName);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("logic") != std::string::npos) return kHostLogic;
  return kHostUnknown;
}

}  // namespace qt
