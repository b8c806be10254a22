// The editor pages embedded in the plug-in: each a self-contained HTML page as standard base64
// text, generated from editor/page/ at build time (target qt_editor_page). A library links only the
// page its version names (effect/VersionProfile.h).
#pragma once

#include <cstddef>

namespace qt {

struct EditorPageData {
  // Base64 of the page's UTF-8 bytes ("=" padded, no line breaks), zero-terminated.
  const char* base64;
  // Characters in base64, without the terminating zero.
  std::size_t base64Length;
  // Bytes to decode the page into: three quarters of the base64 length, always at least one more
  // than the page, so a zero byte follows the decoded text.
  std::size_t decodeBufferSize;
};

// The page of version 1.0.1 and the page of version 1.0.0.
extern const EditorPageData kEditorPage101;
extern const EditorPageData kEditorPage100;

}  // namespace qt
