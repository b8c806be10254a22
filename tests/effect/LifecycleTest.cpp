/*
 * Checks an instance from construction through host announcement. The tests cover parameter values
 * and processing members before and after Initialize, the single factory preset, and the per-user
 * folder and interface mode read at construction. They also cover creation from several threads at
 * once and with no editor loop. Each test gets the fixture's fresh data folder, so a preferences
 * file written by one test never reaches another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "EffectFixture.h"
#include "effect/GainConversion.h"

namespace qt {
namespace {

// The expected value of each parameter in index order, both right after construction and after
// Initialize; its length must equal kParamCount for the comparisons to pass.
const std::vector<double> kDefaults{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 4};

TEST_F(EffectTest, ConstructionLeavesDefaultsUnappliedUntilAnnounced) {
  auto effect = Create();
  QuorvaTrelixInspector inspect(*effect);
  EXPECT_EQ(Values(*effect), kDefaults);

  // The clippers keep their starting settings: ratio 1000, ceilings +1/-1 dB, knees 6 dB. A sample
  // of 1.0 (0.008 dB) sits in the positive knee from -2 to +4 dB; -1.0 in the negative one from -4 to +2.
  ChannelClipper expected;
  expected.SetRatio(1000.0);
  expected.SetNegativeCeiling(-1.0);
  expected.SetPositiveCeiling(1.0);
  for (int c = 0; c < 2; ++c) {
    for (double x : {1.0, -1.0, 0.5, 2.0}) EXPECT_EQ(inspect.Clipper(c).ComputeGain(x), expected.ComputeGain(x)) << x;
  }
  EXPECT_EQ(inspect.InputGain(), 1.0);
  EXPECT_EQ(inspect.OutputGain(), 1.0);
  EXPECT_FALSE(inspect.Delta());
  EXPECT_FALSE(inspect.Bypass());
  EXPECT_TRUE(inspect.OversamplingChanged());
  EXPECT_TRUE(inspect.CurveDirty());
  EXPECT_EQ(inspect.NumChannels(), 0);
  EXPECT_EQ(inspect.TotalOversampling(), 1);
  ASSERT_EQ(inspect.DryBuffers().size(), 2u);
  for (const auto& dry : inspect.DryBuffers()) EXPECT_EQ(dry, std::vector<double>(512, 0.0));
  // Measured with room for 4096 frames, so the preparedFrames of 512 comes from the inner
  // oversampler itself, not from the probe's buffers.
  EXPECT_EQ(QuorvaTrelixInspector::Measure(inspect.Outer(), 4096).rate, 1);
  EXPECT_EQ(QuorvaTrelixInspector::Measure(inspect.Inner(), 4096).rate, 16);
  EXPECT_EQ(QuorvaTrelixInspector::Measure(inspect.Inner(), 4096).preparedFrames, 512);
}

TEST_F(EffectTest, AnnouncementAppliesEveryDefault) {
  auto effect = Create();
  effect->Initialize();
  QuorvaTrelixInspector inspect(*effect);

  ChannelClipper expected;  // ratio 1000, both ceilings 0 dB, both knees 0 dB
  expected.SetRatio(1000.0);
  expected.SetPositiveKneeWidth(0.0);
  expected.SetNegativeKneeWidth(0.0);
  expected.SetPositiveCeiling(0.0);
  expected.SetNegativeCeiling(0.0);
  for (int c = 0; c < 2; ++c) {
    for (double x : {1.0, -1.0, 0.9, -2.0}) EXPECT_EQ(inspect.Clipper(c).ComputeGain(x), expected.ComputeGain(x)) << x;
  }
  EXPECT_EQ(inspect.InputGain(), 1.0);
  EXPECT_EQ(inspect.OutputGain(), 1.0);
  EXPECT_FALSE(inspect.Delta());
  EXPECT_FALSE(inspect.Bypass());
  EXPECT_EQ(Values(*effect), kDefaults);
}

TEST_F(EffectTest, FactoryPresetEmptyHoldsTheDefaultsAndRestoresThem) {
  auto effect = Create();
  ASSERT_EQ(effect->NPresets(), 1);
  EXPECT_EQ(effect->PresetAt(0).name, "Empty");
  // Checked before Initialize: the preset's state is filled at construction, without the host
  // announcing the instance.
  EXPECT_TRUE(effect->PresetAt(0).filled);
  EXPECT_EQ(effect->PresetAt(0).state.Size(), 455);

  effect->Initialize();
  // Every parameter is moved through the page's path, so the restore has to put back each one for
  // the comparison with kDefaults to pass.
  for (int i = 0; i < kParamCount; ++i) effect->MoveParamInEditor(i, 0.3);
  EXPECT_NE(Values(*effect), kDefaults);
  EXPECT_TRUE(effect->RestorePresetByName("Empty"));
  EXPECT_EQ(Values(*effect), kDefaults);
}

TEST_F(EffectTest, PerUserFolderIsMadeAndMissingPreferencesGiveModeAuto) {
  // The fixture's folder is new, so only Create can have made the plugin folder checked below.
  ASSERT_FALSE(std::filesystem::exists(PluginFolder()));
  auto effect = Create();
  EXPECT_TRUE(std::filesystem::is_directory(PluginFolder()));
  EXPECT_EQ(QuorvaTrelixInspector(*effect).UiMode(), kUiModeAuto);
}

TEST_F(EffectTest, StoredInterfaceModeIsReadAtConstruction) {
  std::filesystem::create_directory(PluginFolder());
  // The file exists before Create, so the dark mode can only come from reading it at construction.
  std::ofstream(PluginFolder() / "preferences.json") << R"({"dark":2})";
  auto effect = Create();
  EXPECT_EQ(QuorvaTrelixInspector(*effect).UiMode(), kUiModeDark);
}

TEST_F(EffectTest, ConcurrentCreationsGiveCompleteInstances) {
  std::unique_ptr<QuorvaTrelix> made[4];
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the threads share no result storage; the joins come
  // before any read.
  for (auto& slot : made) threads.emplace_back([&slot, this] { slot = Create(); });
  for (auto& thread : threads) thread.join();
  for (auto& effect : made) {
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(Values(*effect), kDefaults);
    EXPECT_TRUE(effect->PresetAt(0).filled);
  }
}

TEST_F(EffectTest, FailedCreationLeavesNoObjectAndAFreeLock) {
  // A null editor loop must throw invalid_argument, so no instance comes back.
  EXPECT_THROW(CreatePluginInstance(InstanceInfo{nullptr}), std::invalid_argument);
  EXPECT_NE(Create(), nullptr);  // would wait forever on a lock left held
}

}  // namespace
}  // namespace qt
