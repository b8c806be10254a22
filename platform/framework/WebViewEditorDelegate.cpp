#include "platform/framework/WebViewEditorDelegate.h"

namespace qt {

void WebViewEditorDelegate::SetEditorInitFunction(std::function<void()> function) {
  mEditorInitFunction = std::move(function);
}

void WebViewEditorDelegate::RunEditorInitFunction() {
  if (mEditorInitFunction) mEditorInitFunction();
}

// No web view exists in this build: there is never an open page to run a script in.
void WebViewEditorDelegate::EvaluateJavaScript(const std::string&) {}

}  // namespace qt
