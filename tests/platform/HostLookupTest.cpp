/*
 * Checks that host lookup gives code 21 for any name holding that word in any letter case, and
 * kHostUnknown otherwise.
 */
#include "platform/framework/HostLookup.h"

#include <gtest/gtest.h>

namespace qt {
namespace {

TEST(HostLookupTest, ProductNameContainingLogicInAnyCaseIsCode21) {
  EXPECT_EQ(LookUpHost("Logic Pro"), 21);
  EXPECT_EQ(LookUpHost("LOGIC"), 21);
  EXPECT_EQ(LookUpHost("mylogichost"), 21);
  EXPECT_EQ(LookUpHost("Logi c"), kHostUnknown);
  EXPECT_EQ(LookUpHost(""), kHostUnknown);
}

}  // namespace
}  // namespace qt
