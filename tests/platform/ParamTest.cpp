/*
 * Tests parameter definition and the store rule: gain, bool and enum definitions set type, name,
 * label, unit, flags, range and display precision, and ConstrainParamValue keeps every stored
 * value finite and inside the range.
 */
#include "platform/framework/IParam.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qt {
namespace {

TEST(ParamTest, GainDefinitionFollowsTheDefinitionSteps) {
  IParam param;
  DefineGainParam(param, "A name that is longer than thirty-one bytes", 2.25, -6.0, 6.0, 0.1, kFlagMeta, "");

  EXPECT_EQ(param.Type(), ParamType::kDouble);
  EXPECT_EQ(param.Name(), "A name that is longer than thir");  // 31 bytes
  EXPECT_EQ(param.Label(), "dB");
  EXPECT_EQ(param.Unit(), kUnitDB);
  EXPECT_EQ(param.Flags(), kFlagMeta);
  EXPECT_FALSE(param.IsStepped());
  EXPECT_EQ(param.Shape(), ParamShape::kLinear);
  EXPECT_EQ(param.DisplayPrecision(), 1);
  EXPECT_TRUE(param.DisplayTexts().empty());
  // Continuous: the default is not rounded to the step.
  EXPECT_EQ(param.Value(), 2.25);
}

TEST(ParamTest, MaximumIsAtLeastOneStepAboveTheMinimum) {
  IParam param;
  // The minimum 3 lies above the maximum 1, so the maximum is raised to minimum plus one step, 3 +
  // 0.5 = 3.5, instead of the bounds being swapped.
  DefineGainParam(param, "g", 0.0, 3.0, 1.0, 0.5, 0, "");
  EXPECT_EQ(param.Minimum(), 3.0);
  EXPECT_EQ(param.Maximum(), 3.5);
  EXPECT_EQ(param.Value(), 3.0);  // the default clamped into the range
}

// Precision is the first n from 0 to 5 at which step times 10^n is whole: 0.25 needs 2 (25), while
// 0.000001 and one third find none up to 5 and get 6.
TEST(ParamTest, DisplayPrecisionIsTheFirstExactPowerOfTenUpToFive) {
  struct Case {
    double step;
    int precision;
  };
  for (const Case& c : {Case{1.0, 0}, Case{0.5, 1}, Case{0.1, 1}, Case{0.25, 2}, Case{0.001, 3},
                        Case{0.00001, 5}, Case{0.000001, 6}, Case{1.0 / 3.0, 6}}) {
    SCOPED_TRACE(c.step);
    IParam param;
    DefineGainParam(param, "g", 0.0, 0.0, 10.0, c.step, 0, "");
    EXPECT_EQ(param.DisplayPrecision(), c.precision);
  }
}

TEST(ParamTest, BoolAndEnumAreSteppedWithTheirTexts) {
  IParam toggle;
  // A bool is stepped over 0..1 with a custom unit, and its two texts name the off and on states.
  DefineBoolParam(toggle, "t", true, "", 0, "", "off", "on");
  EXPECT_EQ(toggle.Type(), ParamType::kBool);
  EXPECT_EQ(toggle.Flags(), kFlagStepped);
  EXPECT_EQ(toggle.Unit(), kUnitCustom);
  EXPECT_EQ(toggle.Minimum(), 0.0);
  EXPECT_EQ(toggle.Maximum(), 1.0);
  EXPECT_EQ(toggle.Value(), 1.0);
  EXPECT_EQ(ParamDisplayText(toggle, 0.0), "off");
  EXPECT_EQ(ParamDisplayText(toggle, 1.0), "on");

  IParam list;
  DefineEnumParam(list, "l", 2, {"a", "b", "c"}, kFlagMeta, "");
  EXPECT_EQ(list.Type(), ParamType::kEnum);
  // The enum definition adds kFlagStepped to the flags it is given, and three entries make the
  // range 0..2.
  EXPECT_EQ(list.Flags(), kFlagMeta | kFlagStepped);
  EXPECT_EQ(list.Label(), "");
  EXPECT_EQ(list.Maximum(), 2.0);
  EXPECT_EQ(list.Value(), 2.0);
  EXPECT_EQ(ParamDisplayText(list, 1.0), "b");
}

// A second definition on the same parameter leaves the type set by the first.
TEST(ParamTest, RedefiningKeepsTheFirstType) {
  IParam param;
  DefineBoolParam(param, "t", false, "", 0, "", "off", "on");
  DefineGainParam(param, "g", 0.0, 0.0, 1.0, 0.1, 0, "");
  EXPECT_EQ(param.Type(), ParamType::kBool);
}

TEST(ParamTest, StoreRuleNeverStoresANonNumber) {
  IParam gain;
  DefineGainParam(gain, "g", 0.0, -15.0, 15.0, 0.1, 0, "");
  IParam stepped;
  DefineEnumParam(stepped, "l", 0, {"a", "b", "c", "d", "e"}, 0, "");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN is stored as the minimum and each infinity as the bound on its side; a stepped parameter
  // keeps the same rule, 4.0 being its fifth and last entry.
  EXPECT_EQ(ConstrainParamValue(gain, nan), -15.0);
  EXPECT_EQ(ConstrainParamValue(gain, inf), 15.0);
  EXPECT_EQ(ConstrainParamValue(gain, -inf), -15.0);
  EXPECT_EQ(ConstrainParamValue(stepped, nan), 0.0);
  EXPECT_EQ(ConstrainParamValue(stepped, inf), 4.0);
}


}  // namespace
}  // namespace qt
