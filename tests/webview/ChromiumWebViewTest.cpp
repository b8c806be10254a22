// One run through the real Chromium end (tests/page/webview-end.mjs, on its own): the process web
// view shows a page, runs scripts in order, follows a resize and passes posted messages back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/webview/ProcessWebView.h"
#include "tests/webview/WebViewEventLog.h"

namespace qt {
namespace {

constexpr char kPage[] = R"(<!DOCTYPE html><html><body><p>gr&uuml;&szlig;e</p><script>
  order.push('page script');
  IPlugSendMsg({msg: 'loaded', order, size: [innerWidth, innerHeight]});
</script></body></html>)";

TEST(ChromiumWebViewTest, ShowsThePageRunsScriptsInOrderAndPassesPostsBack) {
  EditorLoop loop;
  WebViewEventLog events;
  ProcessWebView view(events, PostTo(loop), {QT_NODE_PROGRAM, {QT_CHROMIUM_WEBVIEW_END}},
                      {.parent = 0, .width = 640, .height = 480});
  view.AddDocumentScript("function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};");
  view.AddDocumentScript("window.order = ['document script'];");
  view.LoadPageFromString(kPage);
  ASSERT_TRUE(TurnUntil(loop, [&] { return events.entries.size() >= 2; }));
  std::vector<std::string> loaded = events.entries;
  std::ranges::sort(loaded);  // a post made while loading may come before or after the load's end
  EXPECT_EQ(loaded, (std::vector<std::string>{
                        R"(message {"msg":"loaded","order":["document script","page script"],"size":[640,480]})",
                        "navigated"}));

  events.entries.clear();
  view.EvaluateJavaScript("order.push(1)");
  view.EvaluateJavaScript("order.push(2); order.push('\\u00e9\\n\"')");
  view.SetSize(800, 600);
  view.EvaluateJavaScript("IPlugSendMsg({msg: 'order', order, size: [innerWidth, innerHeight]})");
  ASSERT_TRUE(TurnUntil(loop, [&] { return !events.entries.empty(); }));
  EXPECT_EQ(events.entries[0],
            "message {\"msg\":\"order\",\"order\":[\"document script\",\"page script\",1,2,\"\u00e9\\n\\\"\"],"
            "\"size\":[800,600]}");
}

}  // namespace
}  // namespace qt
