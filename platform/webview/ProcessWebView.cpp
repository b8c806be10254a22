#include "platform/webview/ProcessWebView.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/webview/LineBuffer.h"

namespace qt {
namespace {

// A process that takes no bytes for this long is hung: the session ends.
constexpr std::chrono::seconds kWriteStallLimit{5};
// Time a process has to exit after its end of input before it is killed.
constexpr std::chrono::milliseconds kExitGrace{1000};
constexpr std::size_t kReadChunkBytes = std::size_t{64} << 10;

int Side(int pixels) { return std::clamp(pixels, 0, kMaxWebViewSide); }

// False when the socket took no bytes within the stall limit.
bool WaitUntilWritable(int socket) {
  pollfd writable{.fd = socket, .events = POLLOUT, .revents = 0};
  const auto limit = static_cast<int>(std::chrono::milliseconds(kWriteStallLimit).count());
  for (;;) {
    const int ready = poll(&writable, 1, limit);
    if (ready >= 0 || errno != EINTR) return ready > 0;
  }
}

}  // namespace

// What the tasks posted to the editor thread reach; they keep it alive while queued. The web view
// clears the listener when it goes, so a task that runs later passes nothing on. Editor thread only.
struct ProcessWebView::Session {
  IWebViewListener* listener = nullptr;
  int pendingLoads = 0;
  bool ended = false;

  void Deliver(const WebViewEvent& event) {
    if (listener == nullptr) return;
    switch (event.op) {
      case WebViewEvent::Op::kNavigationCompleted:
        pendingLoads = std::max(pendingLoads - 1, 0);
        listener->OnNavigationCompleted(event.success);
        break;
      case WebViewEvent::Op::kWebMessage:
        listener->OnWebMessage(event.json);
        break;
    }
  }

  // A listener call may destroy the web view, which clears the listener: checked before each call.
  void End() {
    if (ended) return;
    ended = true;
    for (; pendingLoads > 0 && listener != nullptr; --pendingLoads) listener->OnNavigationCompleted(false);
    if (listener != nullptr) listener->OnWebViewClosed();
  }
};

ProcessWebView::ProcessWebView(IWebViewListener& listener, PostToEditor post, const ChildCommand& command,
                               const WebViewWindow& window)
    : mSession(std::make_shared<Session>(Session{.listener = &listener})), mPost(std::move(post)) {
  pid_t child = -1;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
    mSocket = UniqueFd(ends[0]);
    const UniqueFd childEnd(ends[1]);
    const std::string variable =
        std::string(kWebViewProtocolVariable) + "=" + std::to_string(kWebViewProtocolDescriptor);
    child = SpawnChild(command, childEnd.Get(), kWebViewProtocolDescriptor, std::span(&variable, 1));
  }
  if (child < 0) {
    mPost([session = mSession] { session->End(); });
    return;
  }
  mWritable = true;
  mReader = std::thread([this, child] { ReadEvents(child); });
  Send({.op = WebViewCommand::Op::kOpen,
        .parentWindow = window.parent,
        .width = Side(window.width),
        .height = Side(window.height)});
}

ProcessWebView::~ProcessWebView() {
  mSession->listener = nullptr;
  if (mReader.joinable()) {
    shutdown(mSocket.Get(), SHUT_RDWR);
    mReader.join();
  }
}

void ProcessWebView::LoadPageFromString(std::string_view html) {
  if (mSession->ended) {
    mPost([session = mSession] {
      if (session->listener != nullptr) session->listener->OnNavigationCompleted(false);
    });
    return;
  }
  ++mSession->pendingLoads;
  Send({.op = WebViewCommand::Op::kLoadPage, .text = std::string(html)});
}

void ProcessWebView::EvaluateJavaScript(std::string_view script) {
  Send({.op = WebViewCommand::Op::kEvaluate, .text = std::string(script)});
}

void ProcessWebView::AddDocumentScript(std::string_view script) {
  Send({.op = WebViewCommand::Op::kAddDocumentScript, .text = std::string(script)});
}

void ProcessWebView::SetSize(int width, int height) {
  Send({.op = WebViewCommand::Op::kResize, .width = Side(width), .height = Side(height)});
}

void ProcessWebView::Send(const WebViewCommand& command) {
  if (!mWritable) return;
  const std::string line = EncodeCommand(command);
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t sent = send(mSocket.Get(), rest.data(), rest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      rest.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilWritable(mSocket.Get())) continue;
    // Gone (EPIPE) or hung: the reader sees the end and ends the session.
    mWritable = false;
    shutdown(mSocket.Get(), SHUT_RDWR);
    return;
  }
}

void ProcessWebView::ReadEvents(pid_t child) {
  LineBuffer lines(kMaxEventLineBytes);
  std::vector<char> chunk(kReadChunkBytes);
  for (;;) {
    const ssize_t received = recv(mSocket.Get(), chunk.data(), chunk.size(), 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) break;
    lines.Append(std::string_view(chunk.data(), static_cast<std::size_t>(received)), [&](std::string_view line) {
      if (std::optional<WebViewEvent> event = DecodeEvent(line)) {
        mPost([session = mSession, event = std::move(*event)] { session->Deliver(event); });
      }
    });
  }
  mPost([session = mSession] { session->End(); });
  ReapChild(child, kExitGrace);
}

}  // namespace qt
