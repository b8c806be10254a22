#include "platform/framework/SharedEditorThread.h"

#include <mutex>
#include <thread>

namespace qt {

// Held by the library while it is loaded and by every share; the last holder deletes it.
struct SharedEditorThreadState {
  std::mutex mutex;
  int shares = 0;
  bool libraryLoaded = true;
  EditorLoop loop;
  std::thread thread;
  // Set on the thread itself when it ends the last share after the library is gone.
  bool deletedByThread = false;
};

namespace {

// Made when the library loads; never destroyed by the runtime, so a share that ends after the
// library's exit-time destruction still finds it.
SharedEditorThreadState* const gShared = new SharedEditorThreadState;

// The library's hold: it ends when the library is unloaded or at exit, whichever comes first.
struct LibraryHold {
  LibraryHold() = default;
  LibraryHold(const LibraryHold&) = delete;
  LibraryHold& operator=(const LibraryHold&) = delete;
  ~LibraryHold();
} gLibraryHold;

LibraryHold::~LibraryHold() {
  SharedEditorThreadState& shared = *gShared;
  // A share whose instance the host has let go of may be ending inside a task that held it: the
  // library's code stays until that task is done.
  shared.loop.WaitForRunningWork();
  std::unique_lock lock(shared.mutex);
  shared.libraryLoaded = false;
  // Instances the host still holds (it ends them from its own exit-time destruction): the last
  // share finishes the thread and deletes the state.
  if (shared.shares > 0) return;
  if (shared.thread.joinable()) shared.thread.join();  // one that stopped itself
  lock.unlock();
  delete gShared;
}

}  // namespace

SharedEditorThread::SharedEditorThread() : mShared(gShared) {
  SharedEditorThreadState& shared = *mShared;
  std::lock_guard lock(shared.mutex);
  if (shared.shares == 0) {
    // A thread that stopped itself (its last share ended on it) is finished with: reap it first.
    if (shared.thread.joinable()) shared.thread.join();
    shared.thread = std::thread([&shared] {
      shared.loop.Run();
      if (shared.deletedByThread) delete &shared;
    });
  }
  // Counted once the thread runs: a share that could not start it leaves the next one to.
  ++shared.shares;
}

SharedEditorThread::~SharedEditorThread() {
  SharedEditorThreadState& shared = *mShared;
  std::unique_lock lock(shared.mutex);
  if (--shared.shares > 0) return;
  shared.loop.Stop();
  if (shared.thread.get_id() == std::this_thread::get_id()) {
    // Ending on the thread itself: it finishes after the current task and is reaped by the next
    // first share or the library; with the library gone, it deletes the state itself.
    if (!shared.libraryLoaded) {
      shared.deletedByThread = true;
      shared.thread.detach();
    }
    return;
  }
  shared.thread.join();
  if (shared.libraryLoaded) return;
  lock.unlock();
  delete &shared;
}

EditorLoop& SharedEditorThread::Loop() const { return mShared->loop; }

}  // namespace qt
