#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

namespace qt {

// An X server of the test program's own (Xvfb on a free display number), named in DISPLAY for the
// whole run, so the tests never draw on a display that happens to be around.
class XvfbDisplay final : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  pid_t mServer = -1;
};

}  // namespace qt
