// A preset only the page can load ("Empty", or a user preset's program file) reaches a VST 3 host
// as one restart with the values flag, after which the host's record of every value equals the
// plug-in's; no value comes as an edit. In process: the effect built on the VST 3 wrapper, as the
// bundle holds it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "editor/UserDataFolder.h"
#include "editor/UserPresets.h"
#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "tests/support/PageMessages.h"
#include "tests/support/TempDataHome.h"
#include "tools/host/ComponentHandler.h"
#include "tools/host/HostApplication.h"

namespace qt {
namespace {

using namespace Steinberg;

TEST(Vst3PagePresetTest, APresetThePageLoadsReachesTheHostAsOneRestartWithTheValuesFlag) {
  const test::TempDataHome dataHome;
  QuorvaTrelix* effect = CreatePluginInstance(InstanceInfo{});
  host::HostApplication hostApplication;
  ASSERT_EQ(effect->initialize(&hostApplication), kResultOk);
  auto* handler = new host::ComponentHandler;
  ASSERT_EQ(effect->setComponentHandler(handler), kResultOk);
  // The host's record: what it sets, what it is told by edits, and what it reads again on a restart.
  std::array<Vst::ParamValue, kParamCount> record{};
  for (int i = 0; i < kParamCount; ++i) record[i] = effect->getParamNormalized(static_cast<Vst::ParamID>(i));
  handler->SetRestartHook([&] {
    for (int i = 0; i < kParamCount; ++i) record[i] = effect->getParamNormalized(static_cast<Vst::ParamID>(i));
  });
  const auto hostSets = [&](int paramIdx, Vst::ParamValue value) {
    effect->setParamNormalized(static_cast<Vst::ParamID>(paramIdx), value);
    record[paramIdx] = value;
  };
  for (const auto& [paramIdx, value] : {std::pair{kPositiveKneeWidth, 0.5}, std::pair{kPositiveCeiling, 0.5},
                                        std::pair{kInput, 0.8}, std::pair{kDelta, 1.0}, std::pair{kOversampling, 0.0}}) {
    hostSets(paramIdx, value);
  }
  for (const auto& edit : handler->Edits()) {
    if (edit.call == host::ComponentHandler::EditCall::kPerform) record[edit.id] = edit.value;
  }
  ASSERT_TRUE(effect->SaveProgramFile(UserPresetPath(UserDataFolder(), "Mine")));

  for (const test::PresetLoad load : test::kPresetLoads) {
    SCOPED_TRACE(load.name);
    handler->Clear();
    effect->ReceivePageMessage(test::Samfui(load.msgTag, load.name));
    EXPECT_TRUE(handler->Edits().empty());
    const auto restarts = handler->Restarts();
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].flags, Vst::kParamValuesChanged);
    for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(record[i], effect->getParamNormalized(static_cast<Vst::ParamID>(i))) << i;
  }
  EXPECT_EQ(record[kInput], 0.8);

  handler->SetRestartHook({});
  effect->setComponentHandler(nullptr);
  handler->release();
  effect->terminate();
  effect->release();
}

}  // namespace
}  // namespace qt
