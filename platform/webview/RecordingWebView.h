#pragma once

#include <string_view>
#include <vector>

#include "platform/webview/IWebView.h"
#include "platform/webview/WebViewProtocol.h"

namespace qt {

// A web view for unit tests: records every request in order, as the commands a page's process
// would receive, and lets the test play the page's part. The page's reports reach the listener at
// once, on the calling thread, which stands for the editor thread.
class RecordingWebView final : public IWebView {
 public:
  explicit RecordingWebView(IWebViewListener& listener) : mListener(listener) {}

  void LoadPageFromString(std::string_view html) override;
  void EvaluateJavaScript(std::string_view script) override;
  void AddDocumentScript(std::string_view script) override;
  void SetSize(int width, int height) override;

  const std::vector<WebViewCommand>& Commands() const { return mCommands; }
  // The commands recorded so far; the record starts empty again.
  std::vector<WebViewCommand> TakeCommands();

  void CompleteNavigation(bool success) { mListener.OnNavigationCompleted(success); }
  void PostWebMessage(std::string_view json) { mListener.OnWebMessage(json); }
  void Close() { mListener.OnWebViewClosed(); }

 private:
  IWebViewListener& mListener;
  std::vector<WebViewCommand> mCommands;
};

}  // namespace qt
