/*
 * Opens the plug-in's editor with a factory that makes a RecordingWebView and keeps a raw pointer
 * to it before handing ownership to the plug-in. Scripts filters the view's recorded commands down
 * to the evaluated scripts.
 */
#include "tests/support/RecordedEditor.h"

#include <memory>

namespace qt::test {

RecordingWebView& OpenRecordedEditor(WebViewEditorDelegate& plugin) {
  RecordingWebView* view = nullptr;
  plugin.OpenEditor([&view](IWebViewListener& listener) {
    auto made = std::make_unique<RecordingWebView>(listener);
    view = made.get();
    return made;
  });
  // OpenEditor must have called the factory before returning; otherwise view is still null here.
  return *view;
}

std::vector<std::string> Scripts(const RecordingWebView& view) {
  std::vector<std::string> scripts;
  for (const WebViewCommand& command : view.Commands()) {
    if (command.op == WebViewCommand::Op::kEvaluate) scripts.push_back(command.text);
  }
  return scripts;
}

}  // namespace qt::test
