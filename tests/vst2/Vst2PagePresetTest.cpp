// The effect on the VST 2 wrapper, linked in: a preset only the page can load ("Empty", or a user
// preset's program file) reaches the host as the values it changed, in plain automate calls, and
// one display update; the host's record of every value then equals the plug-in's.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/UserDataFolder.h"
#include "editor/UserPresets.h"
#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "tests/support/PageMessages.h"
#include "tests/support/TempDataHome.h"

namespace qt {
namespace {

// The host: its record of every parameter's value, kept from what it sets and what it is told.
struct Host {
  std::array<float, kParamCount> values{};
  std::vector<std::int32_t> opcodes;
};
Host gHost;

std::intptr_t RecordingHost(vst2::PluginRecord*, std::int32_t opcode, std::int32_t index, std::intptr_t, void*,
                            float opt) {
  gHost.opcodes.push_back(opcode);
  if (opcode == vst2::kHostAutomate && index >= 0 && index < kParamCount) gHost.values[index] = opt;
  return 0;
}

TEST(Vst2PagePresetTest, APresetThePageLoadsTellsTheHostTheValuesItChangedAndUpdatesItsDisplay) {
  const test::TempDataHome dataHome;
  InstanceInfo info;
  info.hostCallback = reinterpret_cast<void (*)()>(&RecordingHost);
  QuorvaTrelix* effect = CreatePluginInstance(info);
  vst2::PluginRecord& record = effect->Record();
  record.dispatcher(&record, vst2::kOpOpen, 0, 0, nullptr, 0.0f);
  // The host sets five controls and reads every value back.
  for (const auto& [paramIdx, value] : {std::pair{kPositiveKneeWidth, 0.5f}, std::pair{kPositiveCeiling, 0.5f},
                                        std::pair{kInput, 0.8f}, std::pair{kDelta, 1.0f}, std::pair{kOversampling, 0.0f}}) {
    record.setParameter(&record, paramIdx, value);
  }
  for (int i = 0; i < kParamCount; ++i) gHost.values[i] = record.getParameter(&record, i);
  ASSERT_TRUE(effect->SaveProgramFile(UserPresetPath(UserDataFolder(), "Mine")));

  for (const test::PresetLoad load : test::kPresetLoads) {
    SCOPED_TRACE(load.name);
    gHost.opcodes.clear();
    effect->ReceivePageMessage(test::Samfui(load.msgTag, load.name));
    ASSERT_FALSE(gHost.opcodes.empty());
    EXPECT_EQ(gHost.opcodes.back(), vst2::kHostUpdateDisplay);
    gHost.opcodes.pop_back();
    for (const std::int32_t opcode : gHost.opcodes) EXPECT_EQ(opcode, vst2::kHostAutomate);
    for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(gHost.values[i], record.getParameter(&record, i)) << i;
  }
  EXPECT_EQ(gHost.values[kInput], 0.8f);

  // A preset that is not there changes nothing and tells the host nothing.
  gHost.opcodes.clear();
  effect->ReceivePageMessage(test::Samfui(kMsgTagLoadUserPreset, "Missing"));
  EXPECT_TRUE(gHost.opcodes.empty());

  record.dispatcher(&record, vst2::kOpClose, 0, 0, nullptr, 0.0f);  // ends the instance
}

}  // namespace
}  // namespace qt
