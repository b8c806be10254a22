#include <cstring>
#include <string_view>
#include <vector>

#include "editor/EditorPageData.h"
#include "effect/QuorvaTrelix.h"
#include "effect/VersionProfile.h"
#include "platform/framework/Base64.h"

namespace qt {

// Decoded at every opening into a buffer one byte larger than the page, so a zero ends it, and
// freed once the web view has its own copy.
void QuorvaTrelix::LoadEditorPage() {
  const EditorPageData& data = *kVersionProfile.page;
  std::vector<char> page(data.decodeBufferSize, '\0');
  Base64Decode(std::string_view(data.base64, data.base64Length), reinterpret_cast<std::uint8_t*>(page.data()),
               page.size());
  LoadPageFromString(page.data());
}

}  // namespace qt
