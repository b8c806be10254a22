#include "tests/vst3/Vst3BundleFixture.h"
#include "tools/host/MemoryStream.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <vector>
#include <thread>

namespace qt::host {
namespace {

using namespace Steinberg;
using EditCall = ComponentHandler::EditCall;

// "Link knee" on with different knee widths: restoring it moves the negative knee width.
std::vector<std::uint8_t> StateWithDifferentKneeWidths(PluginInstance& instance) {
  instance.Controller()->setParamNormalized(0, 0.2);
  instance.Controller()->setParamNormalized(1, 0.7);
  return instance.SaveState();
}

TEST_F(Vst3BundleTest, RestoringAStateReportsNoEditsToTheHost) {
  auto source = NewInstance();
  const auto state = StateWithDifferentKneeWidths(*source);
  auto instance = NewInstance();
  instance->Handler().Clear();
  ASSERT_TRUE(instance->RestoreState(state));
  EXPECT_TRUE(instance->Handler().Edits().empty());
  EXPECT_DOUBLE_EQ(instance->Controller()->getParamNormalized(1), 0.2);  // the link applied all the same
}

TEST_F(Vst3BundleTest, EditsOutsideProcessAreEachWrappedInBeginAndEnd) {
  auto instance = NewInstance();
  instance->Handler().Clear();
  // The announcement after initialising sets the three link followers through the host.
  instance->Component()->terminate();
  HostApplication host;
  ASSERT_EQ(instance->Component()->initialize(&host), kResultOk);
  const auto edits = instance->Handler().Edits();
  ASSERT_FALSE(edits.empty());
  ASSERT_EQ(edits.size() % 3, 0u);
  for (std::size_t i = 0; i < edits.size(); i += 3) {
    SCOPED_TRACE(edits[i].id);
    EXPECT_EQ(edits[i].call, EditCall::kBegin);
    EXPECT_EQ(edits[i + 1].call, EditCall::kPerform);
    EXPECT_EQ(edits[i + 2].call, EditCall::kEnd);
    EXPECT_EQ(edits[i + 1].id, edits[i].id);
    EXPECT_EQ(edits[i + 2].id, edits[i].id);
  }
}

// A host that hands the restart request to its UI thread and waits for it, while that thread
// is busy calling the plug-in: nothing of ours may be locked around the request.
TEST_F(Vst3BundleTest, HostCallsAreMadeWithoutHoldingALockOfOurs) {
  auto instance = NewPreparedInstance(2);
  // What the hook uses is its own: a late restart (the reset when the instance goes) may still call it.
  struct Forwarding {
    std::vector<std::uint8_t> state;
    std::once_flag once;
    std::promise<void> uiDone;
  };
  auto forwarding = std::make_shared<Forwarding>();
  forwarding->state = StateWithDifferentKneeWidths(*instance);
  auto done = forwarding->uiDone.get_future();
  PluginInstance* plugin = instance.get();
  instance->Handler().SetRestartHook([forwarding, plugin] {
    std::call_once(forwarding->once, [&] {
      std::thread ui([&] {
        MemoryStream stream(forwarding->state);
        plugin->Component()->setState(&stream);
        plugin->Controller()->setComponentHandler(&plugin->Handler());
      });
      ui.join();
      forwarding->uiDone.set_value();
    });
  });

  ParameterChanges changes;
  changes.Add(kOversampling, 0, 0.0);  // "None": the latency changes
  Planar block(2, 64);
  ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr), kResultOk);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the restart request never returned: a lock of ours was held around it";
    std::_Exit(1);  // the stuck threads would hang the test program
  }
  instance->Handler().SetRestartHook({});
}

TEST_F(Vst3BundleTest, AnOutputWithoutAnInputGetsSilence) {
  auto instance = NewPreparedInstance(2);
  Planar out(2, 64, 0.75);
  ASSERT_EQ(instance->Process(static_cast<double**>(nullptr), out.Pointers(), 64, nullptr, nullptr), kResultOk);
  EXPECT_EQ(out.samples, std::vector<std::vector<double>>(2, std::vector<double>(64, 0.0)));
}

}  // namespace
}  // namespace qt::host
