#include "platform/webview/EditorProcessLocation.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

namespace qt {

namespace {

constexpr auto kProbeLimit = std::chrono::seconds(5);

bool ProbeSucceeds(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char probe[] = "--probe";
  char* const argv[] = {const_cast<char*>(path.c_str()), probe, nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;

  // Polled so that a probe that hangs cannot hang the host: it is killed after the limit.
  const auto deadline = std::chrono::steady_clock::now() + kProbeLimit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string EditorProcessPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&EditorProcessPath), &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  const std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
  if (error) return {};
  const std::filesystem::path editor = library.parent_path() / kEditorProcessName;
  if (access(editor.c_str(), X_OK) != 0 || !std::filesystem::is_regular_file(editor, error)) return {};
  return editor.string();
}

bool EditorProcessCanRun() {
  static const bool canRun = [] {
    const std::string path = EditorProcessPath();
    return !path.empty() && ProbeSucceeds(path);
  }();
  return canRun;
}

}  // namespace qt
