/*
 * Checks that LineBuffer cuts bytes arriving in arbitrary chunks into lines at '\n' and holds back
 * an unfinished tail. It also checks that a line longer than the limit is dropped whole, including
 * any part of it that arrives in later chunks.
 */
#include "platform/webview/LineBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qt {
namespace {

using namespace std::string_literals;

// A line of 8 bytes is passed on; one of 9 bytes is dropped.
constexpr std::size_t kLimit = 8;

// One buffer is fed every chunk, so held-back parts carry across chunks. Each line is copied out
// of the view passed to the callback.
std::vector<std::string> Lines(const std::vector<std::string>& chunks) {
  LineBuffer buffer(kLimit);
  std::vector<std::string> lines;
  for (const std::string& chunk : chunks) {
    buffer.Append(chunk, [&](std::string_view line) { lines.emplace_back(line); });
  }
  return lines;
}

TEST(LineBufferTest, CutsLinesAcrossChunksAndDropsOverlongOnesWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  // For example, "1234" is held, then "56789\n" makes 9 bytes, which is over 8, so that line goes
  // and only "ok" comes out.
  const std::vector<Case> cases{
      {"lines in one chunk", {"a\nbb\n\n"}, {"a", "bb", ""}},
      {"a line over several chunks", {"ab", "c", "d\ne"}, {"abcd"}},
      {"an unfinished line is held back", {"abc"}, {}},
      {"a line at the limit", {"12345678\n"}, {"12345678"}},
      {"one byte over the limit", {"123456789\nok\n"}, {"ok"}},
      {"over the limit across chunks", {"12345", "6789", "abc\nok\n"}, {"ok"}},
      {"an endless line, then its end", {"1234567890", "xxxxxxxxxx", "xx", "tail\nnext\n"}, {"next"}},
      {"over the limit in a held part plus the next chunk", {"1234", "56789\nok\n"}, {"ok"}},
      {"NUL and other bytes are data", {"a\0\xff\n"s}, {"a\0\xff"s}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.chunks), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace qt
