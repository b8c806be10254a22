#include "tools/editor/HelperProcesses.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace qt {
namespace {

// Children of every thread, zombies included: each thread keeps its own list.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return children;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    for (pid_t child = 0; list >> child;) children.push_back(child);
  }
  closedir(tasks);
  return children;
}

}  // namespace

// The helpers hold nothing worth an orderly end (the page is gone, nothing was kept on disk), and
// the plug-in side waits for this process: they are killed at once.
void EndHelperProcesses(std::chrono::milliseconds grace) {
  for (const pid_t child : Children()) kill(child, SIGKILL);
  // GLib's worker thread reaps the helpers that WebKit watches; the rest are reaped below.
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (!Children().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (const pid_t child : Children()) {
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace qt
