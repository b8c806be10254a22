#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/CommaLocale.h"

namespace qt::test {

// Runs each test of the fixture Base twice: in the "C" locale and in a locale with a decimal comma
// (skipped where the system cannot make one). Instantiate with ::testing::Bool() and LocaleName.
template <typename Base>
class BothDecimalLocales : public Base, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Base::SetUp();
    std::string why;
    if (GetParam() && !UseCommaDecimalLocale(&why)) GTEST_SKIP() << why;
  }
  void TearDown() override {
    UseClassicLocale();
    Base::TearDown();
  }
};

inline std::string LocaleName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "DecimalComma" : "C"; }

}  // namespace qt::test
