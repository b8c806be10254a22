// The effect on the VST 2 wrapper, linked in: a program the host switches to is its own doing, so
// the values the switch restores, link followers included, reach it as no edit, then or later.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <vector>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "tests/support/TempDataHome.h"

namespace qt {
namespace {

// The edits the plug-in makes into the host, from any thread.
struct EditLog {
  std::mutex mutex;
  std::vector<std::int32_t> opcodes;
};
EditLog gEditLog;

std::intptr_t EditLoggingHost(vst2::PluginRecord*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  if (opcode == vst2::kHostAutomate || opcode == vst2::kHostBeginEdit || opcode == vst2::kHostEndEdit) {
    const std::lock_guard lock(gEditLog.mutex);
    gEditLog.opcodes.push_back(opcode);
  }
  return 0;
}

TEST(Vst2ProgramSwitchTest, SwitchingProgramsTellsTheHostNoEditThenOrLater) {
  const test::TempDataHome dataHome;
  InstanceInfo info;
  info.hostCallback = reinterpret_cast<void (*)()>(&EditLoggingHost);
  QuorvaTrelix* effect = CreatePluginInstance(info);
  vst2::PluginRecord& record = effect->Record();
  record.dispatcher(&record, vst2::kOpOpen, 0, 0, nullptr, 0.0f);
  // Every link on, each follower set apart from its leader: the switch moves all three back.
  for (const auto& [paramIdx, value] : {std::pair{kPositiveKneeWidth, 0.3f}, std::pair{kNegativeKneeWidth, 0.9f},
                                        std::pair{kPositiveCeiling, 0.25f}, std::pair{kNegativeCeiling, 0.8f},
                                        std::pair{kInput, 0.7f}, std::pair{kOutput, 0.2f}}) {
    record.setParameter(&record, paramIdx, value);
  }
  for (const int link : {kLinkKnee, kLinkCeiling, kLinkInOut}) ASSERT_EQ(record.getParameter(&record, link), 1.0f);
  const float followerBefore = record.getParameter(&record, kNegativeCeiling);
  {
    const std::lock_guard lock(gEditLog.mutex);
    gEditLog.opcodes.clear();
  }

  record.dispatcher(&record, vst2::kOpSetProgram, 0, 0, nullptr, 0.0f);
  EXPECT_NE(record.getParameter(&record, kNegativeCeiling), followerBefore);
  // Whatever the switch left for our editor thread has run once a task posted after it has.
  std::promise<void> ran;
  effect->PostToEditor([&ran] { ran.set_value(); });
  ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  {
    const std::lock_guard lock(gEditLog.mutex);
    EXPECT_EQ(gEditLog.opcodes, std::vector<std::int32_t>{});
  }
  record.dispatcher(&record, vst2::kOpClose, 0, 0, nullptr, 0.0f);  // ends the instance
}

}  // namespace
}  // namespace qt
