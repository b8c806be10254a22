#pragma once

#include <sys/types.h>

#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace qt {

// A program to start and its arguments (without the program itself).
struct ChildCommand {
  std::string executable;
  std::vector<std::string> arguments;
};

// Starts command with posix_spawn, safe in a multithreaded host. The child gets `descriptor` as its
// descriptor `childDescriptor` (none when descriptor is -1) and nothing else of ours: standard input
// and output are /dev/null, standard error is the host's, every other descriptor is closed. Its environment is the host's
// without the host's loader and GTK settings (LD_LIBRARY_PATH, LD_PRELOAD, GTK_MODULES,
// GTK3_MODULES, GTK_PATH), with `variables` ("NAME=value") set; signals start at their defaults,
// none blocked. Returns the child's id, or -1 when it could not be started.
pid_t SpawnChild(const ChildCommand& command, int descriptor, int childDescriptor,
                 std::span<const std::string> variables);

// Waits up to grace for the child to exit, then kills that child and waits for it, so no zombie
// stays. A child that something else in the process already reaped is left alone.
void ReapChild(pid_t child, std::chrono::milliseconds grace);

}  // namespace qt
