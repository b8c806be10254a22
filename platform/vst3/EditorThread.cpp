/*
 * Starts a thread running the editor loop, and stops it by ending the loop, then joining the
 * thread.
 */
#include "platform/vst3/EditorThread.h"

namespace qt::vst3 {

void EditorThread::Start() {
  // A second Start while the thread runs starts no second thread.
  if (!mThread.joinable()) mThread = std::thread([this] { mLoop.Run(); });
}

void EditorThread::Stop() {
  if (!mThread.joinable()) return;
  // The loop is ended first so that its Run can return and the join can finish.
  mLoop.Stop();
  mThread.join();
}

}  // namespace qt::vst3
