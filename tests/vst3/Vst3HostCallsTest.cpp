#include "tests/vst3/Vst3BundleFixture.h"
#include "tests/vst3/WellFormedEdits.h"
#include "tools/host/MemoryStream.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <utility>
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

// A host that sets a link leader (or turns a link on) on the controller hears of the follower the
// plug-in moves at once, on the same thread, as one edit: its own record of the follower (its
// control, automation lane and saved session) agrees with the plug-in's. With the link off it
// hears nothing.
TEST_F(Vst3BundleTest, AHostSettingALinkLeaderHearsOfTheFollowerOnItsOwnThread) {
  auto instance = NewPreparedInstance(2);
  Vst::IEditController& controller = *instance->Controller();
  constexpr Vst::ParamID kPositiveKnee = 0, kNegativeKnee = 1, kLinkCeiling = 5, kOutput = 7, kLinkInOut = 8;
  controller.setParamNormalized(kLinkInOut, 0.0);
  controller.setParamNormalized(kInput, 0.7);
  struct Case {
    Vst::ParamID set;
    double value;
    Vst::ParamID follower;  // kHostBypass: none moves
    double followerValue;
  };
  const Case cases[] = {
      {kPositiveCeiling, 0.69, kNegativeCeiling, 0.69},  // -9.3 dB
      {kPositiveKnee, 0.3, kNegativeKnee, 0.3},
      {kInput, 0.8, kHostBypass, 0.0},  // "Link I/O" is off
      {kLinkInOut, 1.0, kOutput, 0.2},  // switched on: Output is minus Input (+9 dB)
      {kInput, 0.25, kOutput, 0.75},
      {kLinkCeiling, 0.0, kHostBypass, 0.0},
      {kPositiveCeiling, 0.5, kHostBypass, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.set << " to " << c.value);
    instance->Handler().Clear();
    ASSERT_EQ(controller.setParamNormalized(c.set, c.value), kResultOk);
    const auto edits = instance->Handler().Edits();
    if (c.follower == kHostBypass) {
      EXPECT_TRUE(edits.empty());
      continue;
    }
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].call, EditCall::kBegin);
    EXPECT_EQ(edits[1].call, EditCall::kPerform);
    EXPECT_EQ(edits[2].call, EditCall::kEnd);
    for (const auto& edit : edits) {
      EXPECT_EQ(edit.id, c.follower);
      EXPECT_EQ(edit.thread, std::this_thread::get_id());
    }
    EXPECT_NEAR(edits[1].value, c.followerValue, 1e-12);
    EXPECT_EQ(controller.getParamNormalized(c.follower), edits[1].value);
  }
}

// A host that plays back a leader's and its follower's lanes also sets the block's values on the
// controller (Ardour does, on its UI thread, with the transport stopped). That follower is the
// host's own value: an edit of it would be written over its lane (in Touch, at the playhead) after
// the page's gesture wrote the page's value there. Which of the two queues comes first does not
// matter. A follower that only the leader's automation moved is still told.
TEST_F(Vst3BundleTest, AHostSettingALeaderItAutomatesHearsOfNoFollowerItAutomatesToo) {
  auto instance = NewPreparedInstance(2);
  Vst::IEditController& controller = *instance->Controller();
  Planar block(2, 64);
  const auto playBack = [&](std::vector<std::pair<Vst::ParamID, double>> lanes) {
    ParameterChanges changes;
    for (const auto& [id, value] : lanes) changes.Add(id, 0, value);
    return instance->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr);
  };
  struct Case {
    std::vector<std::pair<Vst::ParamID, double>> lanes;
    double leader;
  };
  const Case cases[] = {
      {{{kPositiveCeiling, 0.69}, {kNegativeCeiling, 0.69}}, 0.69},
      {{{kNegativeCeiling, 0.4}, {kPositiveCeiling, 0.4}}, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lanes at " << c.leader);
    ASSERT_EQ(playBack(c.lanes), kResultOk);
    instance->Handler().Clear();
    ASSERT_EQ(controller.setParamNormalized(kPositiveCeiling, c.leader), kResultOk);
    EXPECT_TRUE(instance->Handler().Edits().empty());
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(kNegativeCeiling), c.leader);
  }

  ASSERT_EQ(playBack({{kPositiveCeiling, 0.25}}), kResultOk);
  instance->Handler().Clear();
  ASSERT_EQ(controller.setParamNormalized(kPositiveCeiling, 0.25), kResultOk);
  const auto edits = instance->Handler().Edits();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_TRUE(WellFormedEdits(edits, kNegativeCeiling, std::this_thread::get_id()));
  EXPECT_NEAR(edits[1].value, 0.25, 1e-12);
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
