#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/webview/ChildProcess.h"
#include "platform/webview/IWebView.h"
#include "platform/webview/UniqueFd.h"
#include "platform/webview/WebViewProtocol.h"

namespace qt {

// Where the page goes: the host's X11 window (0: none) and the editor's size in pixels.
struct WebViewWindow {
  std::uint64_t parent = 0;
  int width = 0;
  int height = 0;
};

// A web view whose page lives in another process, started here, that speaks the line protocol of
// WebViewProtocol.h over a socket. Writes happen on the calling (editor) thread and never wait
// long for a hung process; a reader thread hands the process's reports to the editor thread
// through `post`. A process that ends, never starts or stalls a write ends the session: pending
// loads fail and OnWebViewClosed follows. Destruction closes the socket, so the process sees end
// of input, and reaps it (killing it after a short grace). `post` queues a task for the editor
// thread, in order, without waiting for it to run; the loop behind it must outlive the web view.
class ProcessWebView final : public IWebView {
 public:
  using Task = std::function<void()>;
  using PostToEditor = std::function<void(Task)>;

  ProcessWebView(IWebViewListener& listener, PostToEditor post, const ChildCommand& command,
                 const WebViewWindow& window);
  ~ProcessWebView() override;

  void LoadPageFromString(std::string_view html) override;
  void EvaluateJavaScript(std::string_view script) override;
  void AddDocumentScript(std::string_view script) override;
  void SetSize(int width, int height) override;

 private:
  struct Session;

  void Send(const WebViewCommand& command);
  void ReadEvents(pid_t child);

  std::shared_ptr<Session> mSession;
  PostToEditor mPost;
  UniqueFd mSocket;
  bool mWritable = false;
  std::thread mReader;
};

}  // namespace qt
