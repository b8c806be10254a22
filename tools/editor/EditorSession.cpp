/*
 * Routes commands from the channel to the window and page. Receive drops everything after the
 * finish and before "open". While the page loads it queues commands, and otherwise CarryOut
 * dispatches them. The page's loadFinished callback reports the outcome and drains the queue.
 * Finish is the one exit: it stops the channel and quits the GTK loop.
 */
#include "tools/editor/EditorSession.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

namespace qt {
namespace {

// Commands held back while a page loads. The plug-in side sends a few meter updates in that time;
// a peer that sends far more is broken.
constexpr std::size_t kMaxWaitingBytes = std::size_t{64} << 20;

}  // namespace

EditorSession::EditorSession(CommandChannel& channel) : mChannel(channel) {
  // A channel that ends (its peer overran a limit) finishes with exit code 1.
  mChannel.Deliver([this](const WebViewCommand& command) { Receive(command); }, [this] { Finish(1); });
}

void EditorSession::Receive(const WebViewCommand& command) {
  if (mFinished) return;
  if (command.op == WebViewCommand::Op::kOpen) {
    // A repeated "open" is dropped, so at most one window and page exist.
    if (!mWindow) Open(command);
    return;
  }
  if (!mWindow) return;
  if (mPage->IsLoading()) {
    mWaitingBytes += command.text.size();
    // Only text bytes count toward the limit, so queued resizes add nothing.
    if (mWaitingBytes > kMaxWaitingBytes) {
      Finish(1);
      return;
    }
    mWaiting.push_back(command);
    return;
  }
  CarryOut(command);
}

void EditorSession::Open(const WebViewCommand& command) {
  mPage = std::make_unique<PageView>(PageView::Callbacks{
      .loadFinished =
          [this](bool success) {
            mChannel.Send({.op = WebViewEvent::Op::kNavigationCompleted, .success = success});
            // The event goes out before the held commands run. A held loadPage starts a new load,
            // which halts the drain again.
            CarryOutWaiting();
          },
      .posted = [this](std::string_view json) {
        mChannel.Send({.op = WebViewEvent::Op::kWebMessage, .json = std::string(json)});
      },
      .gone = [this] { Finish(1); },
  });
  mWindow = std::make_unique<EditorWindow>(command.parentWindow, command.width, command.height, mPage->Widget(),
                                           [this] { Finish(0); });
  // A parent window that does not exist leaves the window unopened, which ends the process with 1.
  if (!mWindow->Opened()) Finish(1);
}

void EditorSession::CarryOut(const WebViewCommand& command) {
  switch (command.op) {
    case WebViewCommand::Op::kAddDocumentScript:
      mPage->AddDocumentScript(command.text);
      break;
    case WebViewCommand::Op::kLoadPage:
      mPage->Load(command.text);
      break;
    case WebViewCommand::Op::kEvaluate:
      mPage->Evaluate(command.text);
      break;
    case WebViewCommand::Op::kResize:
      mWindow->Resize(command.width, command.height);
      break;
    case WebViewCommand::Op::kOpen:
      break;
  }
}

void EditorSession::CarryOutWaiting() {
  // Stops at a fresh load, leaving the rest for the next loadFinished, or once a command has
  // finished the session.
  while (!mWaiting.empty() && !mPage->IsLoading() && !mFinished) {
    const WebViewCommand command = std::move(mWaiting.front());
    mWaiting.pop_front();
    mWaitingBytes -= command.text.size();
    CarryOut(command);
  }
}

void EditorSession::Finish(int exitCode) {
  // Channel end, window close and page death can each call this, and only the first call counts.
  if (mFinished) return;
  mFinished = true;
  mExitCode = exitCode;
  // Stop, unlike End, skips onEnd, so Finish is not re-entered through the channel.
  mChannel.Stop();
  gtk_main_quit();
}

}  // namespace qt
