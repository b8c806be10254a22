// The effect on the VST 2 wrapper, linked in: what only the page can ask of it (loading a user
// preset's program file) reaches the host as the VST 2 host call that it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "tests/support/TempDataHome.h"

namespace qt {
namespace {

std::vector<std::int32_t> gHostOpcodes;

std::intptr_t RecordingHost(vst2::PluginRecord*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  gHostOpcodes.push_back(opcode);
  return 0;
}

TEST(Vst2ProgramFileTest, ALoadedProgramFileMakesTheHostUpdateItsDisplay) {
  const test::TempDataHome dataHome;
  InstanceInfo info;
  info.hostCallback = reinterpret_cast<void (*)()>(&RecordingHost);
  QuorvaTrelix* effect = CreatePluginInstance(info);
  vst2::PluginRecord& record = effect->Record();
  const std::string path = dataHome.Path() + "/Preset.fxp";
  ASSERT_TRUE(effect->SaveProgramFile(path));

  gHostOpcodes.clear();
  ASSERT_TRUE(effect->LoadProgramFile(path));
  // Once, after every value is in place; what comes before are the link followers the restore moved.
  ASSERT_FALSE(gHostOpcodes.empty());
  EXPECT_EQ(gHostOpcodes.back(), vst2::kHostUpdateDisplay);
  EXPECT_EQ(std::count(gHostOpcodes.begin(), gHostOpcodes.end(), vst2::kHostUpdateDisplay), 1);
  gHostOpcodes.clear();
  EXPECT_FALSE(effect->LoadProgramFile(dataHome.Path() + "/Missing.fxp"));
  EXPECT_TRUE(gHostOpcodes.empty());

  record.dispatcher(&record, vst2::kOpClose, 0, 0, nullptr, 0.0f);  // ends the instance
}

}  // namespace
}  // namespace qt
