// The editor page embedded in the plug-in: the self-contained HTML page as standard base64 text,
// generated from editor/page/ at build time (target qt_editor_page).
#pragma once

#include <cstddef>

namespace qt {

// Base64 of the page's UTF-8 bytes ("=" padded, no line breaks), zero-terminated.
extern const char kEditorPageBase64[];
// Characters in kEditorPageBase64, without the terminating zero.
extern const std::size_t kEditorPageBase64Length;
// Bytes to decode the page into: three quarters of the base64 length, always at least one more
// than the page, so a zero byte follows the decoded text.
extern const std::size_t kEditorPageDecodeBufferSize;

}  // namespace qt
