// The host and the open page at the preset slots at once: the host saves its project (the bank
// chunk), renames the program and reads its name on its thread, while the page loads a user preset
// on the editor thread and another host thread asks for chunks too. Run under ThreadSanitizer and
// AddressSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "editor/EditorTags.h"
#include "editor/UserDataFolder.h"
#include "editor/UserPresets.h"
#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "tests/support/PageMessages.h"
#include "tests/support/RecordedEditor.h"
#include "tests/support/TempDataHome.h"

namespace qt {
namespace {

std::intptr_t QuietHost(vst2::PluginRecord*, std::int32_t, std::int32_t, std::intptr_t, void*, float) { return 0; }

TEST(Vst2PresetRaceTest, HostProgramCallsRaceThePageLoadingAUserPreset) {
  const test::TempDataHome dataHome;
  InstanceInfo info;
  info.hostCallback = reinterpret_cast<void (*)()>(&QuietHost);
  QuorvaTrelix* effect = CreatePluginInstance(info);
  vst2::PluginRecord& record = effect->Record();
  const auto dispatch = [&](std::int32_t opcode, void* ptr = nullptr) {
    return record.dispatcher(&record, opcode, 0, 0, ptr, 0.0f);
  };
  dispatch(vst2::kOpOpen);
  StoreParamValue(effect->ParamAt(kInput), -4.0);
  ASSERT_TRUE(effect->SaveProgramFile(UserPresetPath(UserDataFolder(), "Race")));

  constexpr int kLoads = 1000;
  std::atomic<int> loads{0};
  std::atomic<bool> pageDone{false};
  effect->PostToEditor([&] {
    RecordingWebView& page = test::OpenRecordedEditor(*effect);
    const std::string message = test::Samfui(kMsgTagLoadUserPreset, "Race");
    for (; loads.load() < kLoads; loads.fetch_add(1)) page.PostWebMessage(message);
    pageDone.store(true);
  });

  std::thread otherHostThread([&] {
    for (int i = 0; !pageDone.load(); ++i) {
      void* data = nullptr;
      EXPECT_GT(record.dispatcher(&record, vst2::kOpGetChunk, i % 2, 0, &data, 0.0f), 0);
    }
  });
  int hostTurns = 0;
  for (; !pageDone.load() || hostTurns < 100; ++hostTurns) {
    void* bank = nullptr;
    EXPECT_GT(record.dispatcher(&record, vst2::kOpGetChunk, 0, 0, &bank, 0.0f), 0);
    char name[vst2::kProgramNameSize] = {};
    std::string newName = "Take " + std::to_string(hostTurns % 10);
    dispatch(vst2::kOpSetProgramName, newName.data());
    EXPECT_EQ(dispatch(vst2::kOpGetProgramName, name), 1);
    EXPECT_FALSE(std::string(name).empty());
  }
  otherHostThread.join();
  EXPECT_EQ(loads.load(), kLoads);
  EXPECT_EQ(ParamValue(effect->ParamAt(kInput)), -4.0);
  dispatch(vst2::kOpClose);  // ends the instance
}

}  // namespace
}  // namespace qt
