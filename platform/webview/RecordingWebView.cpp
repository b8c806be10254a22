/*
 * Turns each request into one WebViewCommand appended in call order, filling only the members its
 * op uses, so tests can compare whole commands with ==.
 */
#include "platform/webview/RecordingWebView.h"

#include <string>
#include <utility>

namespace qt {

void RecordingWebView::LoadPageFromString(std::string_view html) {
  mCommands.push_back({.op = WebViewCommand::Op::kLoadPage, .text = std::string(html)});
}

void RecordingWebView::EvaluateJavaScript(std::string_view script) {
  mCommands.push_back({.op = WebViewCommand::Op::kEvaluate, .text = std::string(script)});
}

void RecordingWebView::AddDocumentScript(std::string_view script) {
  mCommands.push_back({.op = WebViewCommand::Op::kAddDocumentScript, .text = std::string(script)});
}

void RecordingWebView::SetSize(int width, int height) {
  mCommands.push_back({.op = WebViewCommand::Op::kResize, .width = width, .height = height});
}

// std::exchange moves the record out and leaves an empty vector, so a second call straight after
// returns nothing.
std::vector<WebViewCommand> RecordingWebView::TakeCommands() { return std::exchange(mCommands, {}); }

}  // namespace qt
