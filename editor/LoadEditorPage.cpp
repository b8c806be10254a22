#include <cstring>
#include <string_view>
#include <vector>

#include "editor/EditorPageData.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/Base64.h"

namespace qt {

// Decoded at every opening into a buffer one byte larger than the page, so a zero ends it, and
// freed once the web view has its own copy.
void QuorvaTrelix::LoadEditorPage() {
  std::vector<char> page(kEditorPageDecodeBufferSize, '\0');
  Base64Decode(std::string_view(kEditorPageBase64, kEditorPageBase64Length), reinterpret_cast<std::uint8_t*>(page.data()),
               page.size());
  LoadPageFromString(page.data());
}

}  // namespace qt
