// libFuzzer target for the readers of the web-view line protocol: whatever bytes a page's process
// (or the plug-in side) sends, cut into lines in any chunks, every line held stays within the limit,
// and every line that decodes encodes back to one line that decodes to the same thing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/webview/LineBuffer.h"
#include "platform/webview/WebViewProtocol.h"

namespace {

// Small, so that short inputs reach the dropping of overlong lines too.
constexpr std::size_t kLineLimit = 256;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "web-view protocol fuzzer: %s\n", what);
  std::abort();
}

std::string_view WithoutNewline(const std::string& line) {
  if (line.empty() || line.find('\n') != line.size() - 1) Fail("an encoding is not exactly one line");
  return std::string_view(line).substr(0, line.size() - 1);
}

void CheckDecoding(std::string_view text) {
  if (const auto command = qt::DecodeCommand(text)) {
    if (qt::DecodeCommand(WithoutNewline(qt::EncodeCommand(*command))) != command) Fail("command round trip");
  }
  if (const auto event = qt::DecodeEvent(text)) {
    if (qt::DecodeEvent(WithoutNewline(qt::EncodeEvent(*event))) != event) Fail("event round trip");
  }
}

void CheckLine(std::string_view line) {
  if (line.size() > kLineLimit || line.find('\n') != std::string_view::npos) Fail("a line breaks the limit");
  CheckDecoding(line);
}

}  // namespace

// The first byte sets the chunk size, the rest is the stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0];
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  qt::LineBuffer lines(kLineLimit);
  while (!stream.empty()) {
    lines.Append(stream.substr(0, chunk), CheckLine);
    stream.remove_prefix(std::min(chunk, stream.size()));
  }
  // The whole stream also goes straight to the decoders, past the buffer's limit.
  CheckDecoding(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  return 0;
}
