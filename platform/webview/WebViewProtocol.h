#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The line protocol between the plug-in side (ProcessWebView) and the process that shows the page
// (the editor process in the product, tests/page/webview-end.mjs in end-to-end tests).
//
// Channel: a stream socket that the page's process finds as descriptor 3, also named by the
// environment variable QT_WEBVIEW_FD. Its standard input and output are /dev/null; the process
// marks descriptor 3 close-on-exec at start, so helper processes it starts never hold it. It keeps
// reading while its page works: the plug-in side ends the session with a process that takes no
// bytes for seconds. End of input means the plug-in side is gone: the process then exits within
// about 50 ms.
//
// Framing: every message is one line of UTF-8 ending in "\n", holding one compact JSON object with
// a string "op" and scalar members only. Texts travel as JSON strings, so newlines inside them are
// escaped. A line that is not such an object, has an unknown "op", or lacks a member of the right
// type is ignored; unknown members are ignored.
//
// Plug-in to page, in the order the page must carry them out:
//   {"op":"open","parent":P,"width":W,"height":H}  first line: the host's X11 window to embed into
//                                                   (0: none) and the editor's size in pixels
//   {"op":"addDocumentScript","script":S}  run S in every later document before its own scripts
//   {"op":"loadPage","html":S}             show S as a new document; answered by navigationCompleted
//   {"op":"evaluate","script":S}           run S in the current document, after every earlier one;
//                                          its result is not waited for or reported
//   {"op":"resize","width":W,"height":H}   the editor's new size
// Page to plug-in:
//   {"op":"navigationCompleted","success":B}  one per loadPage, in order
//   {"op":"webMessage","json":S}              S: the JSON text of what the page posted
// Scripts run as top-level scripts of the document: their declarations become globals. Sizes are
// integers from 0 to 65535; P is an unsigned integer.
namespace qt {

inline constexpr int kWebViewProtocolDescriptor = 3;
inline constexpr char kWebViewProtocolVariable[] = "QT_WEBVIEW_FD";
// Longest lines a reader keeps; longer ones are dropped whole. Commands carry the page (under
// 1 MB, some of it escaped), events only what the page posts.
inline constexpr std::size_t kMaxCommandLineBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxEventLineBytes = std::size_t{1} << 20;
inline constexpr int kMaxWebViewSide = 65535;

// What the plug-in side asks of the page's process.
struct WebViewCommand {
  enum class Op { kOpen, kAddDocumentScript, kLoadPage, kEvaluate, kResize };
  Op op = Op::kEvaluate;
  std::string text{};              // kAddDocumentScript, kLoadPage, kEvaluate
  std::uint64_t parentWindow = 0;  // kOpen
  int width = 0;                   // kOpen, kResize
  int height = 0;                  // kOpen, kResize

  bool operator==(const WebViewCommand&) const = default;
};

// What the page's process reports.
struct WebViewEvent {
  enum class Op { kNavigationCompleted, kWebMessage };
  Op op = Op::kWebMessage;
  bool success = false;  // kNavigationCompleted
  std::string json{};    // kWebMessage

  bool operator==(const WebViewEvent&) const = default;
};

// One line, "\n" included. Bytes that are not UTF-8 become U+FFFD; encoding never fails.
std::string EncodeCommand(const WebViewCommand& command);
std::string EncodeEvent(const WebViewEvent& event);

// A line without its "\n"; nothing for any line the protocol says to ignore.
std::optional<WebViewCommand> DecodeCommand(std::string_view line);
std::optional<WebViewEvent> DecodeEvent(std::string_view line);

}  // namespace qt
