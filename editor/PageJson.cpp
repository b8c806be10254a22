/*
 * Dumps JSON with no indentation, keeping non-ASCII as UTF-8 and replacing invalid bytes.
 */
#include "editor/PageJson.h"

namespace qt {

std::string SerializeForPage(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace qt
