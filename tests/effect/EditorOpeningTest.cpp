/*
 * Checks how the editor opens on a recording web view. Two setup scripts and the page load come
 * first. Parameter descriptions, values and two messages follow only after a successful
 * navigation, and the curve message arrives on the next timer tick. A failed or closed navigation
 * gets no calls, and each reopening after CloseEditor repeats the whole sequence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "EditorFixture.h"
#include "editor/EditorPageData.h"
#include "effect/VersionProfile.h"
#include "tests/support/RecordedEditor.h"

namespace qt {
namespace {

// Matches the decoded last argument of parameter 6's SCMFD call; its length, 159, is checked
// below.
const std::string kInputDescription =
    R"({"id":6, "name":"Input", "type":"float", "min":-15.000000, "max":15.000000, "default":0.000000, )"
    R"("step":0.100000, "rate":"control","displayType":0,"label":"dB"})";

std::string Repeat(const std::string& name, int times) {
  std::string names;
  for (int i = 0; i < times; ++i) names += (names.empty() ? "" : " ") + name;
  return names;
}

TEST_F(EditorTest, OpeningLoadsThePageAndSendsItsStateOnlyOnceItHasLoaded) {
  RecordingWebView& page = test::OpenRecordedEditor(*mEffect);
  const std::vector<WebViewCommand> opening = page.TakeCommands();
  ASSERT_EQ(opening.size(), 3u);
  EXPECT_EQ(opening[0].text, "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};");
  EXPECT_EQ(opening[1].text, "document.addEventListener('contextmenu', event => event.preventDefault());");
  ASSERT_EQ(opening[2].op, WebViewCommand::Op::kLoadPage);
  // The whole embedded page, decoded into a buffer that leaves a zero after it.
  const EditorPageData& data = *kVersionProfile.page;
  const std::string_view base64(data.base64, data.base64Length);
  // Counts the trailing '=' signs. A text of 8 characters ending in "==" has padding 8 - 5 - 1 = 2
  // and decodes to 8 / 4 * 3 - 2 = 4 bytes.
  const std::size_t padding = base64.size() - base64.find_last_not_of('=') - 1;
  EXPECT_EQ(opening[2].text.size(), base64.size() / 4 * 3 - padding);
  // Strictly less, so the decode buffer has room for the zero after the page.
  EXPECT_LT(opening[2].text.size(), data.decodeBufferSize);
  EXPECT_EQ(opening[2].text.rfind("<!DOCTYPE", 0), 0u);
  mPage = &page;
  // Nothing is evaluated in the page before its navigation completes.
  EXPECT_TRUE(TakeCalls().empty());

  page.CompleteNavigation(true);
  const std::vector<PageCall> calls = TakeCalls();
  EXPECT_EQ(Names(calls), Repeat("SCMFD", 12) + " " + Repeat("SPVFD", 12) + " SAMFD SAMFD");

  const PageCall& input = calls[6];
  EXPECT_EQ(input.args.at(0), "6");
  EXPECT_EQ(input.args.at(1), "-1");
  EXPECT_EQ(input.args.at(2), "213");
  // 212 Base64 characters decode to 212 / 4 * 3 = 159 bytes, the description's length.
  EXPECT_EQ(input.args.at(3).size(), 212u);
  ASSERT_EQ(kInputDescription.size(), 159u);
  EXPECT_EQ(input.Payload(), kInputDescription);
  // Index 18 is the seventh SPVFD call, after the twelve SCMFD calls.
  EXPECT_EQ(ParsePageCall("SPVFD(6, 0.500000)").args, calls[18].args);
  EXPECT_EQ(calls[23].args, (std::vector<std::string>{"11", "1.000000"}));

  // Uses the compiler's __DATE__ for the build date, so the expectation holds on whatever day the
  // test is built.
  const std::string info = std::string(R"({"buildDate":")") + __DATE__ +
                           R"(","copyright":"Copyright 2024 Quorva","dark":0,"factoryPresets":["Empty"],)"
                           R"("height":720,"manufacturer":"Quorva","name":"QuorvaTrelix","trackname":"",)"
                           R"("version":"1.0.1","width":1080})";
  EXPECT_EQ(calls[24].IntArg(0), -2);
  EXPECT_EQ(calls[24].Payload(), info);
  EXPECT_EQ(calls[25].IntArg(0), 200);
  EXPECT_EQ(calls[25].Payload(), "[]");

  // The transfer curve follows at the next tick.
  Tick();
  const std::vector<PageCall> tick = TakeCalls();
  ASSERT_FALSE(tick.empty());
  EXPECT_EQ(tick[0].name, "SAMFD");
  EXPECT_EQ(tick[0].IntArg(0), 90);
}

TEST_F(EditorTest, AFailedOrClosedOpeningGetsNothingAndReopeningRepeatsEverything) {
  Open(false);
  EXPECT_TRUE(TakeCalls().empty());

  RecordingWebView& page = test::OpenRecordedEditor(*mEffect);
  mPage = &page;
  page.Close();  // the page's process went away before its navigation ended
  page.CompleteNavigation(true);
  EXPECT_TRUE(TakeCalls().empty());

  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    Open();
    // Twelve SCMFD, twelve SPVFD and two SAMFD calls, as in the full opening.
    EXPECT_EQ(TakeCalls().size(), 26u);
    Tick();
    const std::vector<PageCall> tick = TakeCalls();
    ASSERT_FALSE(tick.empty());
    EXPECT_EQ(tick[0].IntArg(0), 90);  // the curve comes again though nothing changed
    // Closing lets the next Open start a fresh editor that gets the whole sequence again.
    mEffect->CloseEditor();
  }
}

}  // namespace
}  // namespace qt
