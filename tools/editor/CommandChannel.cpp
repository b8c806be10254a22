#include "tools/editor/CommandChannel.h"

#include <glib-unix.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/webview/LineBuffer.h"

namespace qt {
namespace {

constexpr std::size_t kReadChunkBytes = std::size_t{64} << 10;
// Commands read and not yet carried out, and events the peer has not taken yet: a peer this far
// ahead or behind is broken.
constexpr std::size_t kMaxPendingBytes = std::size_t{64} << 20;

}  // namespace

// What the reading thread hands the GTK loop. The thread keeps it alive: it reads until the end of
// input or the end of the process.
struct CommandChannel::Inbox {
  std::mutex mutex;
  std::deque<WebViewCommand> commands;
  std::size_t bytes = 0;
  bool ended = false;
  CommandChannel* channel = nullptr;  // while commands are delivered
  guint wakeUp = 0;                   // the GTK loop's pending call, if any

  // Reading thread, under the mutex.
  void WakeUp() {
    if (channel != nullptr && wakeUp == 0) wakeUp = g_idle_add(&CommandChannel::OnCommandsRead, channel);
  }
};

CommandChannel::CommandChannel(int fd, std::function<void()> onInputEnd) : mFd(fd), mInbox(std::make_shared<Inbox>()) {
  std::thread([fd, inbox = mInbox, onInputEnd = std::move(onInputEnd)] {
    LineBuffer lines(kMaxCommandLineBytes);
    std::array<char, kReadChunkBytes> chunk;
    std::deque<WebViewCommand> decoded;
    for (;;) {
      const ssize_t received = recv(fd, chunk.data(), chunk.size(), 0);
      if (received < 0 && errno == EINTR) continue;
      if (received <= 0) {
        onInputEnd();
        return;
      }
      lines.Append(std::string_view(chunk.data(), static_cast<std::size_t>(received)), [&](std::string_view line) {
        if (std::optional<WebViewCommand> command = DecodeCommand(line)) decoded.push_back(std::move(*command));
      });
      const std::lock_guard lock(inbox->mutex);
      for (WebViewCommand& command : decoded) {
        inbox->bytes += command.text.size();
        inbox->commands.push_back(std::move(command));
      }
      decoded.clear();
      inbox->ended = inbox->bytes > kMaxPendingBytes;
      inbox->WakeUp();
      if (inbox->ended) return;
    }
  }).detach();
}

CommandChannel::~CommandChannel() { Stop(); }

void CommandChannel::Deliver(OnCommand onCommand, OnEnd onEnd) {
  mOnCommand = std::move(onCommand);
  mOnEnd = std::move(onEnd);
  const std::lock_guard lock(mInbox->mutex);
  mInbox->channel = this;
  mInbox->WakeUp();
}

void CommandChannel::Send(const WebViewEvent& event) {
  if (mStopped) return;
  mOutput += EncodeEvent(event);
  if (mOutput.size() > kMaxPendingBytes) {
    End();
    return;
  }
  if (mWriteWatch == 0 && !Flush()) End();
}

void CommandChannel::Stop() {
  mStopped = true;
  {
    const std::lock_guard lock(mInbox->mutex);
    mInbox->channel = nullptr;
    if (mInbox->wakeUp != 0) g_source_remove(std::exchange(mInbox->wakeUp, 0));
  }
  if (mWriteWatch != 0) g_source_remove(std::exchange(mWriteWatch, 0));
}

// One command at a time, so a command that stops the channel is the last one carried out.
gboolean CommandChannel::OnCommandsRead(gpointer self) {
  auto* channel = static_cast<CommandChannel*>(self);
  Inbox& inbox = *channel->mInbox;
  for (;;) {
    std::unique_lock lock(inbox.mutex);
    if (inbox.commands.empty()) {
      inbox.wakeUp = 0;
      const bool ended = inbox.ended;
      lock.unlock();
      if (ended) channel->End();
      return G_SOURCE_REMOVE;
    }
    const WebViewCommand command = std::move(inbox.commands.front());
    inbox.commands.pop_front();
    inbox.bytes -= command.text.size();
    lock.unlock();
    channel->mOnCommand(command);
    if (channel->mStopped) return G_SOURCE_REMOVE;
  }
}

gboolean CommandChannel::OnWritable(gint, GIOCondition, gpointer self) {
  auto* channel = static_cast<CommandChannel*>(self);
  channel->mWriteWatch = 0;
  if (!channel->Flush()) channel->End();
  return G_SOURCE_REMOVE;
}

// False when the peer is gone; otherwise writes what it can and waits for room for the rest.
bool CommandChannel::Flush() {
  std::size_t written = 0;
  while (written < mOutput.size()) {
    const ssize_t sent = send(mFd, mOutput.data() + written, mOutput.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (sent <= 0) return false;
    written += static_cast<std::size_t>(sent);
  }
  mOutput.erase(0, written);
  if (!mOutput.empty()) mWriteWatch = g_unix_fd_add(mFd, G_IO_OUT, &OnWritable, this);
  return true;
}

void CommandChannel::End() {
  Stop();
  if (OnEnd onEnd = std::exchange(mOnEnd, nullptr)) onEnd();
}

}  // namespace qt
