/*
 * Turns the scripts an editor page is sent into parsed calls for tests. Open attaches the fixture
 * to a recorded editor and ends its navigation. TakeCalls then drains that page's commands and
 * parses each evaluated script, so it returns nothing until mPage is set.
 */
#include "EditorFixture.h"

#include <memory>

#include "platform/framework/Base64.h"
#include "tests/support/RecordedEditor.h"

namespace qt {

std::string PageCall::Payload() const {
  const std::string& text = args.back();
  std::string block(Base64BlockSize(text.size()), '\0');
  Base64Decode(text, reinterpret_cast<std::uint8_t*>(block.data()), block.size());
  // Building from c_str() cuts the text at the first zero byte, which drops any zero fill the
  // block keeps past what decoding wrote.
  return std::string(block.c_str());
}

PageCall ParsePageCall(const std::string& script) {
  PageCall call;
  const std::size_t open = script.find('(');
  call.name = script.substr(0, open);
  // Drops the '(' and the last character: "SPVFD(6, 0.500000)" gives the name SPVFD and the
  // arguments "6" and "0.500000".
  std::string inner = script.substr(open + 1, script.size() - open - 2);
  std::size_t start = 0;
  while (start <= inner.size()) {
    const std::size_t comma = inner.find(", ", start);
    std::string arg = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (arg.size() >= 2 && arg.front() == '"') arg = arg.substr(1, arg.size() - 2);
    call.args.push_back(arg);
    if (comma == std::string::npos) break;
    start = comma + 2;
  }
  return call;
}

RecordingWebView& EditorTest::Open(bool navigationSucceeds) {
  mPage = &test::OpenRecordedEditor(*mEffect);
  mPage->CompleteNavigation(navigationSucceeds);
  return *mPage;
}

std::vector<PageCall> EditorTest::TakeCalls() {
  std::vector<PageCall> calls;
  if (mPage == nullptr) return calls;
  for (const WebViewCommand& command : mPage->TakeCommands()) {
    if (command.op == WebViewCommand::Op::kEvaluate) calls.push_back(ParsePageCall(command.text));
  }
  return calls;
}

std::string EditorTest::Names(const std::vector<PageCall>& calls) {
  std::string names;
  for (const PageCall& call : calls) names += (names.empty() ? "" : " ") + call.name;
  return names;
}

}  // namespace qt
