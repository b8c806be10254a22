/*
 * Runs a web view in a child process and talks to it over a Unix socket pair, one text line per
 * command or event. Editor-thread calls encode commands and queue them under a mutex, then signal
 * an eventfd to wake the I/O thread. The I/O thread writes the queue, reads event lines through a
 * LineBuffer and posts each decoded event to the editor thread. There a shared Session passes it
 * to the listener and counts unanswered loads, so that End can fail them. The session ends when
 * the socket closes or fails, when the queue overflows or when writing stalls; the destructor
 * shuts down the socket and joins the thread.
 */
#include "platform/webview/ProcessWebView.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/webview/LineBuffer.h"

namespace qt {
namespace {

using Clock = std::chrono::steady_clock;

// Time a process has to exit after its end of input before it is killed.
constexpr std::chrono::milliseconds kExitGrace{1000};
constexpr std::size_t kReadChunkBytes = std::size_t{64} << 10;

// Negative sizes become 0, and larger ones are capped at kMaxWebViewSide.
int Side(int pixels) { return std::clamp(pixels, 0, kMaxWebViewSide); }

// A true result means "try again on a later poll", not a failure.
bool Retry(ssize_t result) { return result < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK); }

}  // namespace

// What the tasks posted to the editor thread reach; they keep it alive while queued. The web view
// clears the listener when it goes (on whatever thread ends it), so a task that runs later passes
// nothing on. Everything else: editor thread only.
struct ProcessWebView::Session {
  // This is atomic because the web view's destructor may clear it on a thread other than the one
  // delivering.
  std::atomic<IWebViewListener*> listener = nullptr;
  int pendingLoads = 0;
  bool ended = false;

  void Deliver(const WebViewEvent& event) {
    IWebViewListener* current = listener.load();
    if (current == nullptr) return;
    switch (event.op) {
      case WebViewEvent::Op::kNavigationCompleted:
        // The clamp keeps the count at zero or above if the process reports more completions than
        // loads were counted.
        pendingLoads = std::max(pendingLoads - 1, 0);
        current->OnNavigationCompleted(event.success);
        break;
      case WebViewEvent::Op::kWebMessage:
        current->OnWebMessage(event.json);
        break;
    }
  }

  // A listener call may destroy the web view, which clears the listener: checked before each call.
  void End() {
    if (ended) return;
    ended = true;
    // With two loads pending, the listener gets two failures and then OnWebViewClosed.
    for (; pendingLoads > 0 && listener.load() != nullptr; --pendingLoads) listener.load()->OnNavigationCompleted(false);
    if (IWebViewListener* current = listener.load()) current->OnWebViewClosed();
  }
};

ProcessWebView::ProcessWebView(IWebViewListener& listener, PostToEditor post, const ChildCommand& command,
                               const WebViewWindow& window)
    : mSession(std::make_shared<Session>()), mPost(std::move(post)), mWakeUp(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  mSession->listener.store(&listener);
  pid_t child = -1;
  int ends[2];
  if (mWakeUp.Get() >= 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
    mSocket = UniqueFd(ends[0]);
    // The parent's copy of the child's end closes when this block ends, so the child holds the
    // only other end and its exit shows up as end of stream.
    const UniqueFd childEnd(ends[1]);
    const std::string variable =
        std::string(kWebViewProtocolVariable) + "=" + std::to_string(kWebViewProtocolDescriptor);
    child = SpawnChild(command, childEnd.Get(), kWebViewProtocolDescriptor, std::span(&variable, 1));
  }
  if (child < 0) {
    // The failure is posted to the editor thread instead of being reported during construction,
    // because listener calls never come from inside a call of the web view.
    mPost([session = mSession] { session->End(); });
    return;
  }
  mWritable = true;
  mIo = std::thread([this, child] { RunIo(child); });
  Send({.op = WebViewCommand::Op::kOpen,
        .parentWindow = window.parent,
        .width = Side(window.width),
        .height = Side(window.height)});
}

ProcessWebView::~ProcessWebView() {
  // This is cleared first, so tasks already queued for the editor thread pass nothing on.
  mSession->listener.store(nullptr);
  if (mIo.joinable()) {
    // The shutdown makes poll wake and recv return 0, so RunIo ends; the join may then wait up to
    // kExitGrace while the child is reaped.
    shutdown(mSocket.Get(), SHUT_RDWR);
    mIo.join();
  }
}

void ProcessWebView::LoadPageFromString(std::string_view html) {
  // After the session has ended, a load is still answered with a failure, asynchronously and
  // without being counted.
  if (mSession->ended) {
    mPost([session = mSession] {
      if (IWebViewListener* listener = session->listener.load()) listener->OnNavigationCompleted(false);
    });
    return;
  }
  // The load is counted before it is sent, so an End that follows will fail it.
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
  std::string line = EncodeCommand(command);
  {
    std::lock_guard lock(mQueueMutex);
    if (!mWritable) return;
    if (mQueuedBytes + line.size() > kMaxQueuedBytes) {
      // A process this far behind is hung: its I/O thread sees the end and ends the session.
      mWritable = false;
      shutdown(mSocket.Get(), SHUT_RDWR);
      return;
    }
    mQueuedBytes += line.size();
    mQueue.push_back(std::move(line));
  }
  // Adding 1 to the eventfd counter makes it readable and wakes the I/O thread's poll.
  const std::uint64_t one = 1;
  while (write(mWakeUp.Get(), &one, sizeof one) < 0 && errno == EINTR) {
  }
}

std::string ProcessWebView::TakeQueued(std::size_t writtenBytes) {
  std::lock_guard lock(mQueueMutex);
  // The bytes of the line just finished are released from the quota as the next line is taken; 0
  // is passed when no line was in progress.
  mQueuedBytes -= writtenBytes;
  if (mQueue.empty()) return {};
  std::string line = std::move(mQueue.front());
  mQueue.pop_front();
  return line;
}

void ProcessWebView::RunIo(pid_t child) {
  LineBuffer lines(kMaxEventLineBytes);
  std::vector<char> chunk(kReadChunkBytes);
  std::string writing;
  std::size_t written = 0;
  Clock::time_point lastProgress = Clock::now();
  for (;;) {
    if (written == writing.size()) {
      const bool wasIdle = writing.empty();
      writing = TakeQueued(writing.size());
      written = 0;
      if (wasIdle) lastProgress = Clock::now();  // the stall clock starts when bytes wait
    }
    const bool waiting = !writing.empty();
    int timeout = -1;
    if (waiting) {
      // Rounding up keeps a sub-millisecond remainder from giving a timeout of 0; for example, 0.3
      // ms left becomes 1 ms.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastProgress + kWriteStallLimit - Clock::now());
      if (left.count() <= 0) break;  // the process took nothing for the limit: hung
      timeout = static_cast<int>(left.count());
    }
    // POLLOUT is asked for only while bytes are waiting, since a writable socket would otherwise
    // end every poll at once.
    pollfd watched[] = {{.fd = mSocket.Get(), .events = static_cast<short>(POLLIN | (waiting ? POLLOUT : 0)), .revents = 0},
                        {.fd = mWakeUp.Get(), .events = POLLIN, .revents = 0}};
    if (poll(watched, 2, timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents & POLLIN) {
      std::uint64_t count = 0;
      // Reading clears the counter, so the eventfd does not stay readable and spin the loop.
      if (read(mWakeUp.Get(), &count, sizeof count) < 0) count = 0;  // nothing was pending
    }
    if (waiting && (watched[0].revents & POLLOUT)) {
      const ssize_t sent = send(mSocket.Get(), writing.data() + written, writing.size() - written,
                                MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent > 0) {
        written += static_cast<std::size_t>(sent);
        lastProgress = Clock::now();
      } else if (!Retry(sent)) {
        break;  // gone
      }
    }
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t received = recv(mSocket.Get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
      // 0 bytes received means the child closed its end.
      if (received == 0 || (received < 0 && !Retry(received))) break;
      if (received > 0) {
        lines.Append(std::string_view(chunk.data(), static_cast<std::size_t>(received)), [&](std::string_view line) {
          if (std::optional<WebViewEvent> event = DecodeEvent(line)) {
            // The task holds the session by shared_ptr, so it stays valid even if the web view is
            // destroyed before the task runs.
            mPost([session = mSession, event = std::move(*event)] { session->Deliver(event); });
          }
        });
      }
    }
  }
  {
    std::lock_guard lock(mQueueMutex);
    // Send calls made after this point are dropped.
    mWritable = false;
    mQueue.clear();
    mQueuedBytes = 0;
  }
  // The process sees end of input whatever ended the session.
  shutdown(mSocket.Get(), SHUT_RDWR);
  mPost([session = mSession] { session->End(); });
  // This runs on the I/O thread, so the destructor's join also waits for the child to be reaped.
  ReapChild(child, kExitGrace);
}

}  // namespace qt
