/*
 * Tests turning parameter values into display text and typed text back into stored values, for a
 * gain of -15..15 in 0.1 steps, an off/on switch and a five-entry list. The fixture runs every
 * case under the classic locale and, where the system has one, a decimal-comma locale. SetUp skips
 * the comma run when no such locale can be set, and TearDown goes back to the classic locale so
 * later tests see the process as it was.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/framework/IParam.h"
#include "tests/support/CommaLocale.h"

namespace qt {
namespace {

// Every text runs once in the "C" locale and once in a locale with a decimal comma: what a host
// shows and what a user types must not depend on the process locale.
enum class Locale { kClassic, kComma };

class ParamTextTest : public ::testing::TestWithParam<Locale> {
 protected:
  ParamTextTest() {
    DefineGainParam(mGain, "Input", 0.0, -15.0, 15.0, 0.1, 0, "");
    DefineBoolParam(mSwitch, "Delta", false, "", 0, "", "off", "on");
    DefineEnumParam(mList, "Oversampling", 4, {"None", "Good (16x)", "Optimal (32x)", "Insane (256x)", "Auto"}, 0, "");
  }

  void SetUp() override {
    std::string why;
    // GTEST_SKIP in SetUp skips the test body, and why carries the reason the locale could not be
    // set.
    if (GetParam() == Locale::kComma && !test::UseCommaDecimalLocale(&why)) GTEST_SKIP() << why;
  }
  void TearDown() override { test::UseClassicLocale(); }

  IParam mGain;
  IParam mSwitch;
  IParam mList;
};

TEST_P(ParamTextTest, DisplayTextShowsTheSettingTheStoreRuleMakes) {
  struct Case {
    const IParam* param;
    double value;
    const char* text;
  };
  for (const Case& c : {
           // Values pass the store rule before display: 0.05 rounds to one step, 0.1; -0.04 and
           // -0.0 show as 0.0 with no sign; 20 clamps to 15.0. Stepped values round half up, so
           // 2.5 gives entry 3, and 7.0 clamps to the last entry.
           Case{&mGain, -14.9, "-14.9"}, Case{&mGain, 2.5, "2.5"},   Case{&mGain, 0.05, "0.1"},
           Case{&mGain, -0.04, "0.0"},   Case{&mGain, -0.0, "0.0"},  Case{&mGain, 20.0, "15.0"},
           Case{&mSwitch, 0.49, "off"},  Case{&mSwitch, 0.5, "on"},  Case{&mSwitch, 0.9, "on"},
           Case{&mList, 2.49, "Optimal (32x)"}, Case{&mList, 2.5, "Insane (256x)"}, Case{&mList, 2.8, "Insane (256x)"},
           Case{&mList, 7.0, "Auto"},
       }) {
    SCOPED_TRACE(c.param->Name() + " " + std::to_string(c.value));
    EXPECT_EQ(ParamDisplayText(*c.param, c.value), c.text);
  }
}

TEST_P(ParamTextTest, TextGivesTheStoredValueOrNothing) {
  struct Case {
    const IParam* param;
    const char* text;
    std::optional<double> value;
  };
  for (const Case& c : {
           // Accepted text may carry surrounding spaces, a sign, an exponent and a dB unit in any
           // case, with or without a space, and the result passes the store rule: 20 becomes 15
           // and 0.6 on a switch becomes 1. A list takes an entry's exact text or its index.
           Case{&mGain, "2.5", 2.5},
           Case{&mGain, " -3 dB ", -3.0},
           Case{&mGain, "-3dB", -3.0},
           Case{&mGain, "+1.5 db", 1.5},
           Case{&mGain, "1e1", 10.0},
           Case{&mGain, "20", 15.0},
           Case{&mSwitch, "on", 1.0},
           Case{&mSwitch, "0.6", 1.0},
           Case{&mList, "Good (16x)", 1.0},
           Case{&mList, "2", 2.0},
           Case{&mGain, "", std::nullopt},
           Case{&mGain, "nan", std::nullopt},
           Case{&mGain, "inf", std::nullopt},
           Case{&mGain, "0x10", std::nullopt},
           Case{&mGain, "5dB extra", std::nullopt},
           Case{&mGain, "dB", std::nullopt},
           Case{&mGain, "2,5", std::nullopt},
           Case{&mGain, "+-1", std::nullopt},
           Case{&mSwitch, "5 dB", std::nullopt},  // a switch has no unit
           Case{&mList, "auto", std::nullopt},
       }) {
    SCOPED_TRACE(c.param->Name() + " \"" + c.text + "\"");
    EXPECT_EQ(ParamValueFromText(*c.param, c.text), c.value);
  }
}

// The name generator gives the two runs readable suffixes, C and DecimalComma.
INSTANTIATE_TEST_SUITE_P(Locales, ParamTextTest, ::testing::Values(Locale::kClassic, Locale::kComma),
                         [](const auto& info) { return info.param == Locale::kClassic ? "C" : "DecimalComma"; });

}  // namespace
}  // namespace qt
