/*
 * Pins the effect's parameter table. It also checks the store rule, which clamps every value and
 * rounds only stepped ones, the linear normalisation over each range, the display texts the host
 * sees, and the plugin's identity and limits. Each parameter index is compared with one table row,
 * so a reordered or retuned parameter fails with its name in the trace.
 */
#include <gtest/gtest.h>

#include "EffectFixture.h"
#include "effect/EffectConfig.h"

namespace qt {
namespace {

TEST_F(EffectTest, ParametersAreDefinedAsTheTableSays) {
  struct Row {
    const char* name;
    ParamType type;
    const char* label;
    double defaultValue, minimum, maximum, step;
    int flags;
    ParamUnit unit;
    int precision;
    std::vector<std::string> texts;
  };
  const std::vector<std::string> kSwitch{"off", "on"};
  // Rows follow index order: each leader comes before its follower, which carries flag 0x10, and
  // each link switch comes after its pair. Switches and the mode list carry 0x2. Oversampling
  // defaults to 4, the last entry, "Auto".
  const Row rows[kParamCount] = {
      {"Positive knee width", ParamType::kDouble, "dB", 0, 0, 30, 0.1, 0, kUnitDB, 1, {}},
      {"Negative knee width", ParamType::kDouble, "dB", 0, 0, 30, 0.1, 0x10, kUnitDB, 1, {}},
      {"Link knee", ParamType::kBool, "", 1, 0, 1, 1, 0x2, kUnitCustom, 0, kSwitch},
      {"Positive ceiling", ParamType::kDouble, "dB", 0, -30, 0, 0.1, 0, kUnitDB, 1, {}},
      {"Negative ceiling", ParamType::kDouble, "dB", 0, -30, 0, 0.1, 0x10, kUnitDB, 1, {}},
      {"Link ceiling", ParamType::kBool, "", 1, 0, 1, 1, 0x2, kUnitCustom, 0, kSwitch},
      {"Input", ParamType::kDouble, "dB", 0, -15, 15, 0.1, 0, kUnitDB, 1, {}},
      {"Output", ParamType::kDouble, "dB", 0, -15, 15, 0.1, 0x10, kUnitDB, 1, {}},
      {"Link I/O", ParamType::kBool, "", 1, 0, 1, 1, 0x2, kUnitCustom, 0, kSwitch},
      {"Delta", ParamType::kBool, "", 0, 0, 1, 1, 0x2, kUnitCustom, 0, kSwitch},
      {"Bypass", ParamType::kBool, "", 0, 0, 1, 1, 0x2, kUnitCustom, 0, kSwitch},
      {"Oversampling", ParamType::kEnum, "", 4, 0, 4, 1, 0x2, kUnitCustom, 0,
       {"None", "Good (16x)", "Optimal (32x)", "Insane (256x)", "Auto"}},
  };
  auto effect = Create();
  // The count must match before rows are indexed by parameter.
  ASSERT_EQ(effect->NParams(), kParamCount);
  for (int i = 0; i < kParamCount; ++i) {
    const Row& row = rows[i];
    const IParam& param = effect->ParamAt(i);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ParamName(param), row.name);
    EXPECT_EQ(param.Type(), row.type);
    EXPECT_EQ(param.Label(), row.label);
    EXPECT_EQ(param.Group(), "");
    EXPECT_EQ(param.Default(), row.defaultValue);
    EXPECT_EQ(param.Minimum(), row.minimum);
    EXPECT_EQ(param.Maximum(), row.maximum);
    EXPECT_EQ(param.Step(), row.step);
    EXPECT_EQ(param.Flags(), row.flags);
    EXPECT_TRUE(param.CanAutomate());
    EXPECT_EQ(param.Unit(), row.unit);
    EXPECT_EQ(param.Shape(), ParamShape::kLinear);
    EXPECT_EQ(param.DisplayPrecision(), row.precision);
    EXPECT_EQ(param.DisplayTexts(), row.texts);
  }
}

// Continuous values are clamped to their range but kept unrounded (0.05 and 12.34 stay). Switches
// and the mode are rounded to the step and clamped: 0.5 gives 1, 0.49 gives 0, 2.5 gives 3, 7
// gives 4, and -1 or -3 give 0.
TEST_F(EffectTest, StoreRuleRoundsOnlySteppedParameters) {
  struct Case {
    int paramIdx;
    double stored;
    double kept;
  };
  auto effect = Create();
  for (const Case& c : {Case{kInput, 0.05, 0.05}, Case{kInput, 20, 15}, Case{kPositiveCeiling, -40, -30},
                        Case{kNegativeCeiling, 1, 0}, Case{kPositiveKneeWidth, 12.34, 12.34}, Case{kDelta, 0.5, 1},
                        Case{kDelta, 0.49, 0}, Case{kLinkKnee, -3, 0}, Case{kOversampling, 2.5, 3},
                        Case{kOversampling, 7, 4}, Case{kOversampling, -1, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.paramIdx << " <- " << c.stored);
    StoreParamValue(effect->ParamAt(c.paramIdx), c.stored);
    EXPECT_EQ(Value(*effect, c.paramIdx), c.kept);
  }
}

// The normalised value is (value - minimum) / (maximum - minimum). For example, -15 on the ceiling
// range -30 to 0 gives 15 / 30 = 0.5, and mode 1 of 0 to 4 gives 0.25. The round trip must return
// the exact value.
TEST_F(EffectTest, NormalisationIsLinearOverEachRange) {
  struct Case {
    int paramIdx;
    double value;
    double normalized;
  };
  auto effect = Create();
  for (const Case& c : {Case{kOversampling, 4, 1.0}, Case{kOversampling, 1, 0.25}, Case{kInput, 0, 0.5},
                        Case{kInput, -15, 0.0}, Case{kPositiveCeiling, 0, 1.0}, Case{kNegativeCeiling, -15, 0.5},
                        Case{kPositiveKneeWidth, 0, 0.0}, Case{kNegativeKneeWidth, 30, 1.0}, Case{kBypass, 1, 1.0}}) {
    SCOPED_TRACE(::testing::Message() << c.paramIdx << " at " << c.value);
    const IParam& param = effect->ParamAt(c.paramIdx);
    EXPECT_EQ(ParamToNormalized(param, c.value), c.normalized);
    EXPECT_EQ(ParamFromNormalized(param, c.normalized), c.value);
  }
}

// Enum and switch values index their display texts, and continuous values print with one decimal.
TEST_F(EffectTest, DisplayTextsAreTheHostsView) {
  auto effect = Create();
  EXPECT_EQ(ParamDisplayText(effect->ParamAt(kOversampling), 2), "Optimal (32x)");
  EXPECT_EQ(ParamDisplayText(effect->ParamAt(kOversampling), 4), "Auto");
  EXPECT_EQ(ParamDisplayText(effect->ParamAt(kLinkKnee), 0), "off");
  EXPECT_EQ(ParamDisplayText(effect->ParamAt(kBypass), 1), "on");
  EXPECT_EQ(ParamDisplayText(effect->ParamAt(kInput), -14.9), "-14.9");
}

TEST(EffectConfigTest, IdentityAndLimits) {
  const PluginConfig config = MakePluginConfig();
  // The count agrees with kParamCount, and the channel layout lists mono and stereo in and out.
  EXPECT_EQ(config.paramCount, 12);
  EXPECT_EQ(config.presetCount, 1);
  EXPECT_EQ(config.channelIo, "1-1 2-2");
  EXPECT_EQ(config.effectName, "QuorvaTrelix");
  EXPECT_EQ(config.productName, "QuorvaTrelix");
  EXPECT_EQ(config.makerName, "Quorva");
  EXPECT_EQ(config.versionCode, 0x00010001);
  EXPECT_EQ(config.productCode, 0x4465446F);  // 'DeDo'
  EXPECT_EQ(config.makerCode, 0x51767261);    // 'Qvra'
  // The configured latency is 0; the running latency comes from Latency() once a mode is
  // configured.
  EXPECT_EQ(config.latency, 0);
  EXPECT_FALSE(config.midiIn || config.midiOut || config.mpe);
  EXPECT_TRUE(config.stateChunks);
  EXPECT_EQ(config.pluginKind, 0);
  EXPECT_TRUE(config.hasEditor);
  EXPECT_EQ(config.editorWidth, 1080);
  EXPECT_EQ(config.editorHeight, 720);
  // The editor's limits are a third and three times its default size: 1080 / 3 = 360, 1080 x 3 =
  // 3240, 720 / 3 = 240 and 720 x 3 = 2160.
  EXPECT_EQ(config.minEditorWidth, 360);
  EXPECT_EQ(config.maxEditorWidth, 3240);
  EXPECT_EQ(config.minEditorHeight, 240);
  EXPECT_EQ(config.maxEditorHeight, 2160);
  EXPECT_FALSE(config.hostResizable);
}

}  // namespace
}  // namespace qt
