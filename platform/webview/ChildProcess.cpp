/*
 * Starts helper programs with posix_spawn and later waits for them to exit. SpawnChild builds
 * argv, and an environment made from the host's minus the excluded variables plus the given ones.
 * SpawnSetup owns the spawn file actions and attributes, which remap the passed descriptor, reopen
 * standard input and output, close the rest and reset signals. ReapChild polls waitpid with
 * growing pauses until a deadline, then kills the child.
 */
#include "platform/webview/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <thread>

extern char** environ;

namespace qt {
namespace {

constexpr std::array<std::string_view, 5> kHostOnlyVariables{
    "LD_LIBRARY_PATH", "LD_PRELOAD", "GTK_MODULES", "GTK3_MODULES", "GTK_PATH"};

std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> ChildEnvironment(std::span<const std::string> variables) {
  const auto dropped = [&](std::string_view name) {
    return std::ranges::find(kHostOnlyVariables, name) != kHostOnlyVariables.end() ||
           std::ranges::any_of(variables, [&](const std::string& v) { return NameOf(v) == name; });
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!dropped(NameOf(*entry))) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), variables.begin(), variables.end());
  return environment;
}

// posix_spawn wants mutable, null-ended arrays of C strings.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // The pointers point into texts, so texts must outlive every use; in SpawnChild both vectors
  // live until posix_spawn returns.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&mActions);
    posix_spawnattr_init(&mAttributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&mAttributes);
    posix_spawn_file_actions_destroy(&mActions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The duplication comes first, so opening /dev/null on 0 and 1 cannot replace the descriptor.
  bool Prepare(int descriptor, int childDescriptor) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // A descriptor of -1 means nothing is passed and no duplication is added.
    const bool passes = descriptor >= 0;
    return (!passes || posix_spawn_file_actions_adddup2(&mActions, descriptor, childDescriptor) == 0) &&
           posix_spawn_file_actions_addopen(&mActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&mActions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(&mActions, passes ? childDescriptor + 1 : STDERR_FILENO + 1) == 0 &&
           posix_spawnattr_setsigmask(&mAttributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&mAttributes, &all) == 0 &&
           posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }

  const posix_spawn_file_actions_t* Actions() const { return &mActions; }
  const posix_spawnattr_t* Attributes() const { return &mAttributes; }

 private:
  posix_spawn_file_actions_t mActions;
  posix_spawnattr_t mAttributes;
};

}  // namespace

pid_t SpawnChild(const ChildCommand& command, int descriptor, int childDescriptor,
                 std::span<const std::string> variables) {
  SpawnSetup setup;
  if (!setup.Prepare(descriptor, childDescriptor)) return -1;
  // argv[0] is the executable path itself, followed by the command's arguments.
  std::vector<std::string> arguments{command.executable};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(variables);
  const std::vector<char*> argv = CStrings(arguments);
  const std::vector<char*> envp = CStrings(environment);
  pid_t child = -1;
  // posix_spawn reports failure by returning an error number, not through errno.
  if (posix_spawn(&child, command.executable.c_str(), setup.Actions(), setup.Attributes(), argv.data(),
                  envp.data()) != 0) {
    return -1;
  }
  return child;
}

void ReapChild(pid_t child, std::chrono::milliseconds grace) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + grace;
  // The pause doubles from 1 ms (1, 2, 4, 8, 16) and then stays at 20 ms.
  std::chrono::milliseconds pause(1);
  for (;;) {
    const pid_t result = waitpid(child, nullptr, WNOHANG);
    // Any error other than EINTR, such as the child already being reaped elsewhere, ends the wait
    // without a kill.
    if (result == child || (result < 0 && errno != EINTR)) return;
    if (result == 0) {
      if (Clock::now() >= deadline) break;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }
  // This is reached only when the grace period ran out while the child was still running.
  kill(child, SIGKILL);
  // The blocking wait is retried only when a signal interrupted it.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace qt
