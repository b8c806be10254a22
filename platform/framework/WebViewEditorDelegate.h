#pragma once

#include <functional>
#include <string>

namespace qt {

// The editor side of the framework: the editor-initialisation function and the script channel to
// the editor page. Every operation here runs on the editor thread.
class WebViewEditorDelegate {
 public:
  WebViewEditorDelegate() = default;
  WebViewEditorDelegate(const WebViewEditorDelegate&) = delete;
  WebViewEditorDelegate& operator=(const WebViewEditorDelegate&) = delete;
  virtual ~WebViewEditorDelegate() = default;

  // Keeps the function that loads the page; it runs when the editor's web view is ready.
  void SetEditorInitFunction(std::function<void()> function);
  void RunEditorInitFunction();

 protected:
  // Runs script in the open page without waiting for it; with no page open nothing happens.
  virtual void EvaluateJavaScript(const std::string& script);

 private:
  std::function<void()> mEditorInitFunction;
};

}  // namespace qt
