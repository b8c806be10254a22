#pragma once

#include <chrono>

namespace qt {

// Kills the processes this process started (WebKit's helpers) and waits until they are reaped:
// left to end on their own once this process is gone, they would be orphans, which an init that
// does not reap, as in some containers, keeps as zombies. Those GLib has not reaped after grace
// are reaped here. Call when no more helper can start.
void EndHelperProcesses(std::chrono::milliseconds grace);

}  // namespace qt
