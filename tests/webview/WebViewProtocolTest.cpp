/*
 * Tests the line protocol in both directions. Every command and event must encode to exactly one
 * newline-terminated line that decodes back to an equal value. Text that is not valid UTF-8 must
 * still yield a line that decodes. Decoders must refuse malformed, nested or mistyped input but
 * ignore extra flat members. The encode and decode functions are driven directly, with no web view
 * or process.
 */
#include "platform/webview/WebViewProtocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qt {
namespace {

using Op = WebViewCommand::Op;
using namespace std::string_literals;

// Texts that a line must carry unharmed: line breaks, quotes, backslashes, NUL, the separators
// that JavaScript treats as line ends, non-ASCII.
const std::string kAwkwardText = "line 1\nline 2\r\n\"quoted\" \\ back\tslash \0 nul "s +
                                 "\u2028\u2029 gr\u00fc\u00dfe \xe4\xb8\xad \U0001F600 </script>";

// Strips the "\n" after checking that the encoding is exactly one line.
std::string OneLine(const std::string& encoded) {
  EXPECT_FALSE(encoded.empty());
  // The first '\n' must be the final byte, so a payload whose escaping let a raw newline through
  // fails here.
  EXPECT_EQ(encoded.find('\n'), encoded.size() - 1) << encoded;
  return encoded.substr(0, encoded.size() - 1);
}

TEST(WebViewProtocolTest, EveryCommandSurvivesTheRoundTripOnOneLine) {
  // The cases reach the edges: a UINT64_MAX parent, a zero width, kMaxWebViewSide, an empty
  // script, and 1 << 20 = 1048576 quotes, each of which needs escaping, so that line is far longer
  // than its text.
  const std::vector<WebViewCommand> commands{
      {.op = Op::kOpen, .parentWindow = 0x2a00007, .width = 1080, .height = 720},
      {.op = Op::kOpen, .parentWindow = UINT64_MAX, .width = 0, .height = kMaxWebViewSide},
      {.op = Op::kAddDocumentScript, .text = "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};"},
      {.op = Op::kLoadPage, .text = "<!DOCTYPE html><p>" + kAwkwardText + "</p>"},
      {.op = Op::kLoadPage, .text = std::string(std::size_t{1} << 20, '"')},
      {.op = Op::kEvaluate, .text = kAwkwardText},
      {.op = Op::kEvaluate, .text = ""},
      {.op = Op::kResize, .width = 3240, .height = 2160},
  };
  for (const WebViewCommand& command : commands) {
    const std::string line = OneLine(EncodeCommand(command));
    // The reading side splits input with a LineBuffer sized by kMaxCommandLineBytes, so an encoded
    // command longer than this could never be read back.
    ASSERT_LE(line.size(), kMaxCommandLineBytes);
    // Only the first 200 characters are printed, so a failing 1 MiB case does not flood the test
    // output.
    EXPECT_EQ(DecodeCommand(line), command) << line.substr(0, 200);
  }
}

TEST(WebViewProtocolTest, EveryEventSurvivesTheRoundTripOnOneLine) {
  const std::vector<WebViewEvent> events{
      {.op = WebViewEvent::Op::kNavigationCompleted, .success = true},
      {.op = WebViewEvent::Op::kNavigationCompleted, .success = false},
      {.op = WebViewEvent::Op::kWebMessage, .json = R"({"msg":"SPVFUI","paramIdx":3,"value":0.25})"},
      {.op = WebViewEvent::Op::kWebMessage, .json = kAwkwardText},
  };
  for (const WebViewEvent& event : events) {
    EXPECT_EQ(DecodeEvent(OneLine(EncodeEvent(event))), event);
  }
}

TEST(WebViewProtocolTest, TextsThatAreNotUtf8StillMakeOneDecodableLine) {
  const std::string broken = "ok \xff\xfe \xc3\x28 end";
  // Each ill-formed sequence becomes one U+FFFD. 0xff and 0xfe are each replaced on their own. The
  // lead byte 0xc3 followed by '(' (not a continuation byte) becomes one replacement, and '(' is
  // kept.
  const auto command = DecodeCommand(OneLine(EncodeCommand({.op = Op::kEvaluate, .text = broken})));
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->text, "ok \uFFFD\uFFFD \uFFFD( end");
  const auto event = DecodeEvent(OneLine(EncodeEvent({.op = WebViewEvent::Op::kWebMessage, .json = broken})));
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->json, "ok \uFFFD\uFFFD \uFFFD( end");
}

TEST(WebViewProtocolTest, MembersBeyondTheOnesNeededAreIgnored) {
  // Only flat extra members are tolerated. An array value anywhere, even in a member no op reads,
  // refuses the whole line.
  EXPECT_EQ(DecodeEvent(R"({"extra":[1,2],"op":"navigationCompleted","success":true})"), std::nullopt)
      << "nesting anywhere refuses the line";
  EXPECT_EQ(DecodeEvent(R"({"op":"navigationCompleted","success":true,"from":"page 2","n":1.5})"),
            (WebViewEvent{.op = WebViewEvent::Op::kNavigationCompleted, .success = true}));
  // Whitespace around the object is accepted and member order is free. A "html" member does not
  // count for evaluate, even as null.
  EXPECT_EQ(DecodeCommand(R"j( {"script":"a()","op":"evaluate","html":null} )j"),
            (WebViewCommand{.op = Op::kEvaluate, .text = "a()"}));
}

// Lines that a reader must ignore, whichever direction they travel.
TEST(WebViewProtocolTest, HostileLinesAreIgnored) {
  // Both decoders must refuse every line. The cases cover non-objects, a raw NUL, invalid UTF-8
  // and lone surrogates inside strings, trailing text or a second object, and unknown or mistyped
  // ops. They also cover missing members, negative, fractional, exponent-written, quoted or
  // oversized sizes, 1 MiB of nesting, and an unterminated 1 MiB string.
  const std::vector<std::string> lines{
      "",
      " ",
      "garbage",
      "{",
      "}",
      "null",
      "[]",
      R"("op")",
      "{}",
      "{\"op\":\"evaluate\",\"script\":\"a\0b\"}"s,
      "{\"op\":\"webMessage\",\"json\":\"\xc3\x28\"}",
      "{\"op\":\"evaluate\",\"script\":\"\xff\"}",
      R"({"op":"webMessage","json":"\ud800"})",
      R"({"op":"webMessage","json":"x"} trailing)",
      R"({"op":"webMessage","json":"x"}{"op":"webMessage","json":"y"})",
      R"({"op":5})",
      R"({"op":null})",
      R"({"op":"launchMissiles"})",
      R"({"op":"navigationCompleted"})",
      R"({"op":"navigationCompleted","success":1})",
      R"({"op":"navigationCompleted","success":"true"})",
      R"({"op":"webMessage"})",
      R"({"op":"webMessage","json":{"msg":"SPVFUI"}})",
      R"({"op":"webMessage","json":42})",
      R"j({"op":"evaluate","script":["a()"]})j",
      R"({"op":"loadPage","script":"<p>"})",
      R"({"op":"open","width":10,"height":10})",
      R"({"op":"open","parent":-1,"width":10,"height":10})",
      R"({"op":"open","parent":1.5,"width":10,"height":10})",
      R"({"op":"resize","width":-1,"height":10})",
      R"({"op":"resize","width":65536,"height":10})",
      R"({"op":"resize","width":10.5,"height":10})",
      R"({"op":"resize","width":1e3,"height":10})",
      R"({"op":"resize","width":"10","height":10})",
      R"({"op":"resize","width":99999999999999999999999,"height":10})",
      R"({"op":"resize","width":10})",
      "{\"op\":\"evaluate\",\"script\":\"a()\"} // comment",
      std::string(std::size_t{1} << 20, '['),
      "{\"op\":\"evaluate\",\"script\":" + std::string(std::size_t{1} << 20, '[') + "}",
      "{\"op\":\"evaluate\",\"script\":\"" + std::string(std::size_t{1} << 20, 'x'),
  };
  for (const std::string& line : lines) {
    // The output is capped at 80 characters because several cases are a megabyte long.
    EXPECT_EQ(DecodeCommand(line), std::nullopt) << line.substr(0, 80);
    EXPECT_EQ(DecodeEvent(line), std::nullopt) << line.substr(0, 80);
  }
}

}  // namespace
}  // namespace qt
