#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/webview/WebViewProtocol.h"

namespace qt {

// The editor process's end of the line protocol. A thread of its own reads and decodes commands
// from the moment the process starts, whatever the GTK loop is busy with (the plug-in side ends a
// session whose process takes no bytes for seconds); the GTK loop gets them in order. Events are
// written from the GTK loop without ever blocking it. At end of input or a socket error the
// reading thread itself runs onInputEnd, since the plug-in side is gone and waits for the process
// to end, whatever the GTK loop is doing. A peer that sends or leaves unread far too much ends the
// channel: onEnd runs once on the GTK loop and no command follows it. The socket stays open until
// the process ends, so its end of input tells the plug-in side that the process is gone.
class CommandChannel {
 public:
  using OnCommand = std::function<void(const WebViewCommand&)>;
  using OnEnd = std::function<void()>;

  // onInputEnd: runs on the reading thread; it does not return.
  CommandChannel(int fd, std::function<void()> onInputEnd);
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  // Hands the commands read so far, and every later one, to onCommand on the GTK loop.
  void Deliver(OnCommand onCommand, OnEnd onEnd);
  void Send(const WebViewEvent& event);
  // Stops delivering and writing without calling onEnd.
  void Stop();

 private:
  struct Inbox;

  static gboolean OnCommandsRead(gpointer self);
  static gboolean OnWritable(gint fd, GIOCondition condition, gpointer self);
  bool Flush();
  void End();

  int mFd;
  std::shared_ptr<Inbox> mInbox;
  OnCommand mOnCommand;
  OnEnd mOnEnd;
  std::string mOutput;
  guint mWriteWatch = 0;
  bool mStopped = false;
};

}  // namespace qt
