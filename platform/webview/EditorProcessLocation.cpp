#include "platform/webview/EditorProcessLocation.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/webview/ChildProcess.h"

namespace qt {

namespace {

// Only a probe that hangs reaches this: a missing library fails at once, while loading the toolkit
// on a busy machine can take several seconds, and a slow answer must not become "cannot run".
constexpr auto kProbeLimit = std::chrono::seconds(20);

}  // namespace

bool ProbeEditorProcess(const std::string& path) {
  const pid_t child = SpawnChild({path, {"--probe"}}, -1, -1, {});
  if (child < 0) return false;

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
    return !path.empty() && ProbeEditorProcess(path);
  }();
  return canRun;
}

}  // namespace qt
