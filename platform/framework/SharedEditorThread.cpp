#include "platform/framework/SharedEditorThread.h"

#include <mutex>
#include <thread>

namespace qt {

namespace {

struct Shared {
  // A thread that stopped itself is reaped here at the latest, when the library goes.
  ~Shared() {
    loop.Stop();
    if (thread.joinable()) thread.join();
  }

  std::mutex mutex;
  int users = 0;
  EditorLoop loop;
  std::thread thread;
};

Shared& State() {
  static Shared shared;
  return shared;
}

}  // namespace

SharedEditorThread::SharedEditorThread() {
  Shared& shared = State();
  std::lock_guard lock(shared.mutex);
  if (shared.users++ == 0) {
    // A thread that stopped itself (its last share ended on it) is finished with: reap it first.
    if (shared.thread.joinable()) shared.thread.join();
    shared.thread = std::thread([&shared] { shared.loop.Run(); });
  }
}

SharedEditorThread::~SharedEditorThread() {
  Shared& shared = State();
  std::lock_guard lock(shared.mutex);
  if (--shared.users > 0) return;
  shared.loop.Stop();
  if (shared.thread.get_id() != std::this_thread::get_id()) shared.thread.join();
}

EditorLoop& SharedEditorThread::Loop() const { return State().loop; }

}  // namespace qt
