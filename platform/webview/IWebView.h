#pragma once

#include <string_view>

namespace qt {

// What a web view reports to the editor side. Every call comes on the editor thread, never from
// inside a call of the web view itself, and never once the web view is destroyed.
class IWebViewListener {
 public:
  // Answers a LoadPageFromString, one call per load in the order issued.
  virtual void OnNavigationCompleted(bool success) = 0;
  // A message the page posted, as its JSON text.
  virtual void OnWebMessage(std::string_view json) = 0;
  // The page is gone for good (its process ended or never started): every load not yet answered
  // has been answered with a failure, and no call follows this one.
  virtual void OnWebViewClosed() = 0;

 protected:
  ~IWebViewListener() = default;
};

// The editor's browser control as the editor side uses it. Created, called and destroyed on the
// editor thread; no call waits for the page. While the editor is closed there is none.
class IWebView {
 public:
  IWebView() = default;
  IWebView(const IWebView&) = delete;
  IWebView& operator=(const IWebView&) = delete;
  virtual ~IWebView() = default;

  // Shows the UTF-8 HTML text as a new document; keeps no reference to the caller's text.
  virtual void LoadPageFromString(std::string_view html) = 0;
  // Runs the script in the current document; scripts run in the order issued.
  virtual void EvaluateJavaScript(std::string_view script) = 0;
  // Adds a script that runs in every later document before the document's own scripts, in the
  // order added.
  virtual void AddDocumentScript(std::string_view script) = 0;
  // The new size of the editor area, in pixels.
  virtual void SetSize(int width, int height) = 0;
};

}  // namespace qt
