#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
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
// WebViewProtocol.h over a socket. The calling (editor) thread only queues what it sends, in a
// bounded queue of the session's own, and never waits for the process; the session's I/O thread
// writes the queue out and hands the process's reports to the editor thread through `post`. A
// process that ends, never starts, takes no bytes for kWriteStallLimit while some wait, or falls
// kMaxQueuedBytes behind ends its session alone: pending loads fail and OnWebViewClosed follows.
// Destruction closes the socket, so the process sees end of input, and reaps it (killing it after
// a short grace). `post` queues a task for the editor thread, in order, without waiting for it to
// run; the loop behind it must outlive the web view.
class ProcessWebView final : public IWebView {
 public:
  using Task = std::function<void()>;
  using PostToEditor = std::function<void(Task)>;

  static constexpr std::chrono::seconds kWriteStallLimit{5};
  // Far above what an editor sends in a burst: its page is under 1 MB, its scripts far smaller.
  static constexpr std::size_t kMaxQueuedBytes = std::size_t{8} << 20;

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
  // The I/O thread: the process's reports in, the queue out, until the session ends.
  void RunIo(pid_t child);
  // I/O thread: the line written out leaves the count; the next line to write (empty when none waits).
  std::string TakeQueued(std::size_t writtenBytes);

  std::shared_ptr<Session> mSession;
  PostToEditor mPost;
  UniqueFd mSocket;
  UniqueFd mWakeUp;  // readable when lines were queued
  std::mutex mQueueMutex;
  std::deque<std::string> mQueue;
  std::size_t mQueuedBytes = 0;  // the queue's and the line being written
  bool mWritable = false;  // until the session ends
  std::thread mIo;
};

}  // namespace qt
