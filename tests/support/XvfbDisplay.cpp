/*
 * Runs one Xvfb server for the whole test program. SetUp starts it with -displayfd, reads the
 * display number it writes into a pipe and exports DISPLAY; TearDown terminates and reaps it.
 */
#include "tests/support/XvfbDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/webview/ChildProcess.h"
#include "platform/webview/UniqueFd.h"

namespace qt {
namespace {

// Xvfb writes the display number it took to this descriptor once it accepts clients.
constexpr int kDisplayNumberDescriptor = 3;

}  // namespace

void XvfbDisplay::SetUp() {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const UniqueFd readEnd(ends[0]);
  {
    // The parent's copy of the write end closes as this block ends, so a server that exits without
    // writing gives end of file instead of a read that blocks forever.
    const UniqueFd writeEnd(ends[1]);
    mServer = SpawnChild({QT_XVFB, {"-displayfd", std::to_string(kDisplayNumberDescriptor), "-screen", "0",
                                    "1280x1024x24", "-nolisten", "tcp"}},
                         writeEnd.Get(), kDisplayNumberDescriptor, {});
  }
  // A failed assertion returns from SetUp, leaving a non-positive mServer that TearDown then
  // skips.
  ASSERT_GT(mServer, 0) << "cannot start " << QT_XVFB;
  // The number is read one byte at a time up to the newline; end of file before any digit leaves
  // it empty.
  std::string number;
  char digit = 0;
  while (read(readEnd.Get(), &digit, 1) == 1 && digit != '\n') number.push_back(digit);
  ASSERT_FALSE(number.empty()) << QT_XVFB << " found no display";
  // The leading colon makes it an X display name, e.g. ":99".
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

void XvfbDisplay::TearDown() {
  if (mServer <= 0) return;
  kill(mServer, SIGTERM);
  // Waits up to 5 seconds for the terminated server so that it is not left behind as a zombie.
  ReapChild(mServer, std::chrono::seconds(5));
}

// One display for every test of the program.
::testing::Environment* const kDisplay = ::testing::AddGlobalTestEnvironment(new XvfbDisplay);

}  // namespace qt
