// The effect on the VST 2 wrapper, linked in: a program the host switches to is its own doing, so
// the values the switch restores, link followers included, reach it as no edit, then or later.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "effect/QuorvaTrelix.h"
#include "platform/webview/RecordingWebView.h"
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

// The effect with its page in process: a recording web view.
class PagedEffect final : public QuorvaTrelix {
 public:
  using QuorvaTrelix::QuorvaTrelix;

 protected:
  MakeWebView MakeWebViewFor(std::uint32_t, int, int) override {
    return [](::qt::IWebViewListener& listener) { return std::make_unique<RecordingWebView>(listener); };
  }
};

// With the editor open, what our editor thread asks of the host waits for the host's next editor
// idle call: the switch's values reach the host then no more than at once.
TEST(Vst2ProgramSwitchTest, SwitchingProgramsTellsTheHostNoEditThenOrLater) {
  const test::TempDataHome dataHome;
  InstanceInfo info;
  info.hostCallback = reinterpret_cast<void (*)()>(&EditLoggingHost);
  auto* effect = new PagedEffect(info);
  vst2::PluginRecord& record = effect->Record();
  record.dispatcher(&record, vst2::kOpOpen, 0, 0, nullptr, 0.0f);
  int window = 0;
  ASSERT_EQ(record.dispatcher(&record, vst2::kOpEditOpen, 0, 0, &window, 0.0f), 1);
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
  // Whatever the switch left for our editor thread has run once a task posted after it has; what
  // that asked of the host is made at the idle call.
  std::promise<void> ran;
  effect->PostToEditor([&ran] { ran.set_value(); });
  ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  record.dispatcher(&record, vst2::kOpEditIdle, 0, 0, nullptr, 0.0f);
  {
    const std::lock_guard lock(gEditLog.mutex);
    EXPECT_EQ(gEditLog.opcodes, std::vector<std::int32_t>{});
  }
  record.dispatcher(&record, vst2::kOpClose, 0, 0, nullptr, 0.0f);  // ends the instance
}

}  // namespace
}  // namespace qt
