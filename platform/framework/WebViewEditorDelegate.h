#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/webview/IWebView.h"

namespace qt {

// The editor side of the framework: the web view with the page, the editor-initialisation
// function, the script calls to the page and the messages the page posts.
//
// The web view lives on the editor thread: it is opened, closed and called there, and its reports
// arrive there. A script sent from another thread (a host setting a parameter, a state restored on
// the host's thread) waits in a queue for the editor thread's next turn, so scripts reach the page
// in the order each thread sent them. With no editor open, every send does nothing.
class WebViewEditorDelegate : private IWebViewListener {
 public:
  // The scripts every document runs before its own: the page's way to post, and no context menu.
  static constexpr std::string_view kPostMessageScript =
      "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};";
  static constexpr std::string_view kNoContextMenuScript =
      "document.addEventListener('contextmenu', event => event.preventDefault());";

  // The message tag of the parameter descriptions the framework sends.
  static constexpr int kParamDescriptionMsgTag = -1;

  using MakeWebView = std::function<std::unique_ptr<IWebView>(IWebViewListener& listener)>;

  WebViewEditorDelegate() = default;
  WebViewEditorDelegate(const WebViewEditorDelegate&) = delete;
  WebViewEditorDelegate& operator=(const WebViewEditorDelegate&) = delete;
  virtual ~WebViewEditorDelegate() = default;

  // Keeps the function that loads the page; it runs when the editor's web view is ready.
  void SetEditorInitFunction(std::function<void()> function);
  void RunEditorInitFunction();

  // Editor thread. Opens the editor in the web view that make returns (null: the editor stays
  // closed): the two document scripts, then the editor-initialisation function. When the page's
  // navigation ends well, OnEditorPageLoaded follows; a failed one ends the opening there.
  void OpenEditor(const MakeWebView& make);
  // Editor thread, or the thread ending the instance once no editor work runs. Closes the web
  // view; nothing more reaches the page or comes from it.
  void CloseEditor();
  bool IsEditorOpen() const { return mOpen.load(std::memory_order_relaxed); }

  // Shows the zero-terminated UTF-8 page text; keeps no reference to it.
  void LoadPageFromString(const char* text);
  // Runs script in the page without waiting for it.
  void EvaluateJavaScript(std::string_view script);
  // "SCVFD(%i, %f)": a control value (the meters).
  void SendControlValueToEditor(int ctrlTag, double value);
  // "SCMFD(%i, %i, %i, \"%s\")": a control message with base64 payload (the parameter descriptions).
  void SendControlMsgToEditor(int ctrlTag, int msgTag, int dataSize, const void* data);
  // "SAMFD(%i, %lu, \"%s\")": a tagged message with base64 payload.
  void SendMessageToEditor(int msgTag, int dataSize, const void* data);
  // The receiver of every message the page posts, as its JSON text. Editor thread.
  void ReceivePageMessage(std::string_view json);
  // Editor thread: the web view takes the size (in pixels, at scale 1).
  void SetEditorViewSize(int width, int height);

 protected:
  // Editor thread: the page loaded (the framework sends the descriptions and the start-up state).
  virtual void OnEditorPageLoaded();
  // The effect's operations reached from the page. Editor thread.
  virtual void SendEditorStartupState();
  virtual bool HandleEditorMessage(int msgTag, int ctrlTag, int dataSize, const void* data);
  // Page messages as the framework turns them into host notices (IPlugAPIBase).
  virtual void SendParameterValueFromUI(int paramIdx, double normalized);
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx);
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx);
  // The plug-in has no MIDI: the framework's version drops it.
  virtual void SendMidiMsgFromUI(int statusByte, int dataByte1, int dataByte2);

  // Editor thread: runs the scripts that other threads queued. The framework's idle tick calls it.
  void RunQueuedScripts();

  // Any thread, as the host begins to close the editor: from now on the page's messages are
  // dropped and nothing more is sent to it; the web view itself closes on the editor thread.
  void StopPageTraffic() { mOpen.store(false); }

  // Editor thread: a web view was made for a new opening; nothing reaches the page yet.
  virtual void OnEditorOpened();
  // The editor closed: the plug-in closed it, or the page's process ended. Editor thread, or the
  // thread ending the instance; may come twice for one opening.
  virtual void OnEditorClosed();

 private:
  void OnNavigationCompleted(bool success) override;
  void OnWebMessage(std::string_view json) override;
  void OnWebViewClosed() override;

  bool OnEditorThread() const;

  std::function<void()> mEditorInitFunction;
  std::unique_ptr<IWebView> mWebView;  // editor thread only
  std::atomic<bool> mOpen{false};
  std::atomic<std::thread::id> mEditorThread{};
  std::mutex mQueueMutex;
  std::vector<std::string> mQueuedScripts;
};

}  // namespace qt
