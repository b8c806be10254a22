#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "platform/webview/WebViewProtocol.h"
#include "tools/editor/CommandChannel.h"
#include "tools/editor/EditorWindow.h"
#include "tools/editor/PageView.h"

namespace qt {

// One editor process's work: carries out the plug-in side's commands on the window and the page,
// in order, and reports back. "open" comes first; commands that follow a page load wait until the
// load has ended, so scripts always reach the document loaded before them. The session finishes,
// ending the GTK loop, when the channel ends, the window goes or the page's process dies.
class EditorSession {
 public:
  explicit EditorSession(CommandChannel& channel);
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  int ExitCode() const { return mExitCode; }

 private:
  void Receive(const WebViewCommand& command);
  void Open(const WebViewCommand& command);
  void CarryOut(const WebViewCommand& command);
  void CarryOutWaiting();
  void Finish(int exitCode);

  CommandChannel& mChannel;
  std::unique_ptr<PageView> mPage;
  std::unique_ptr<EditorWindow> mWindow;
  std::deque<WebViewCommand> mWaiting;
  std::size_t mWaitingBytes = 0;
  bool mFinished = false;
  int mExitCode = 0;
};

}  // namespace qt
