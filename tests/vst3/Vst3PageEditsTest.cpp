// What the page's edits make of the host's gestures, with the host's UI thread and our editor
// thread at work: the view closed while the page's message is half reported, the page's process
// ending mid-drag, a double-click. In process: the effect built on the VST 3 wrapper, as the bundle
// holds it, its page a recording web view.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "effect/ParamIndex.h"
#include "effect/QuorvaTrelix.h"
#include "platform/vst3/Vst3EditorView.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/support/TempDataHome.h"
#include "tests/vst3/WellFormedEdits.h"
#include "tools/host/ComponentHandler.h"
#include "tools/host/HostApplication.h"
#include "tools/host/ParameterChanges.h"

namespace qt {
namespace {

using namespace Steinberg;
using EditCall = host::ComponentHandler::EditCall;

// A bound on waits for the other thread that only a broken build reaches.
constexpr auto kSafety = std::chrono::seconds(20);

// The effect whose page is a recording web view, with a hook the editor thread runs after each
// value it reports to the host.
class HookedEffect final : public QuorvaTrelix {
 public:
  HookedEffect() : QuorvaTrelix(InstanceInfo{}) {}

  std::function<void(int paramIdx)> afterReport;
  RecordingWebView* page = nullptr;  // editor thread

 protected:
  void InformHostOfParamChange(int paramIdx, double normalized) override {
    QuorvaTrelix::InformHostOfParamChange(paramIdx, normalized);
    if (afterReport && IPlugAPIBase::Loop().IsLoopThread()) afterReport(paramIdx);
  }
  MakeWebView EditorProcessWebView(std::uint32_t) override {
    return [this](::qt::IWebViewListener& listener) {
      auto view = std::make_unique<RecordingWebView>(listener);
      page = view.get();
      return view;
    };
  }
};

// A flag one thread raises and another waits for.
class Signal {
 public:
  void Raise() {
    std::lock_guard lock(mMutex);
    mRaised = true;
    mChanged.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, kSafety, [this] { return mRaised; });
  }

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mRaised = false;
};

class Vst3PageEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mEffect->initialize(&mHostApplication), kResultOk);
    ASSERT_EQ(mEffect->setComponentHandler(mHandler), kResultOk);
    mEffect->setParamNormalized(kLinkCeiling, 1.0);
    mHandler->Clear();
    mView = new vst3::Vst3EditorView(*mEffect);
    // As the view does once it is attached, in a host whose run loop calls back.
    mEffect->OnViewAttached(*mView, 0, /*runLoopCallsBack=*/true);
    RunOnEditorThread([this] { mPage = mEffect->page; });
    ASSERT_NE(mPage, nullptr);
  }

  void TearDown() override {
    mView->release();
    mEffect->setComponentHandler(nullptr);
    mHandler->release();
    mEffect->terminate();
    mEffect->release();
  }

  // Runs task on the editor thread, after what waits there, and waits for it.
  void RunOnEditorThread(const std::function<void()>& task) {
    Signal done;
    mEffect->PostToEditor([&] {
      task();
      done.Raise();
    });
    ASSERT_TRUE(done.Wait());
  }
  // The page posts a message, as its process's report reaches the editor thread.
  void PagePosts(const std::string& json) {
    mEffect->PostFromPage([this, json] { mPage->PostWebMessage(json); });
  }

  // The host's record of each value: what it was told last, else what it reads.
  void ExpectHostValuesEqualThePlugIns() {
    for (int i = 0; i < kParamCount; ++i) {
      const auto id = static_cast<Vst::ParamID>(i);
      double told = mEffect->getParamNormalized(id);
      bool heard = false;
      for (const auto& edit : mHandler->Edits()) {
        if (edit.id == id && edit.call == EditCall::kPerform) {
          told = edit.value;
          heard = true;
        }
      }
      if (heard) {
        EXPECT_EQ(told, mEffect->getParamNormalized(id)) << i;
      }
    }
  }

  const test::TempDataHome mDataHome;
  host::HostApplication mHostApplication;
  HookedEffect* mEffect = new HookedEffect;
  host::ComponentHandler* mHandler = new host::ComponentHandler;
  vst3::Vst3EditorView* mView = nullptr;
  RecordingWebView* mPage = nullptr;
};

// The page moved a link leader and the editor thread is held (a hook) after it reported the leader,
// before the follower, until the host's close of the view waits for it. A turn of the host's run
// loop meanwhile makes nothing of the half-reported message. When the close returns the host's
// values equal the plug-in's and every gesture it heard begin has ended.
TEST_F(Vst3PageEditsTest, AViewClosedBetweenTheLeadersReportAndTheFollowersLeavesTheHostWhole) {
  Signal leaderReported;
  std::atomic<bool> closeReturned{false};
  mEffect->afterReport = [&](int paramIdx) {
    if (paramIdx != kPositiveCeiling) return;
    leaderReported.Raise();
    // A close that never waits for this task is let through once it has returned.
    while (!mEffect->IPlugAPIBase::Loop().AwaitsRunningWork() && !closeReturned.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  PagePosts(R"({"msg":"BPCFUI","paramIdx":3})");
  PagePosts(R"({"msg":"SPVFUI","paramIdx":3,"value":0.4})");
  ASSERT_TRUE(leaderReported.Wait());
  mEffect->RunHostCalls();  // the host's run loop turns now
  EXPECT_TRUE(mHandler->Edits().empty()) << "the leader's value went to the host without its follower";
  mEffect->OnViewRemoved();  // as the view's removal does
  closeReturned.store(true);

  const auto edits = mHandler->Edits();
  EXPECT_TRUE(host::WellFormedEdits(edits, kPositiveCeiling));
  EXPECT_TRUE(host::WellFormedEdits(edits, kNegativeCeiling));
  EXPECT_DOUBLE_EQ(mEffect->getParamNormalized(kNegativeCeiling), 0.4);
  EXPECT_TRUE(std::any_of(edits.begin(), edits.end(), [](const auto& edit) {
    return edit.id == kNegativeCeiling && edit.call == EditCall::kPerform && edit.value == 0.4;
  })) << "the host never heard the follower";
  ExpectHostValuesEqualThePlugIns();
  // Nothing of the page reaches the host once the close returned.
  mEffect->afterReport = {};
  RunOnEditorThread([] {});
  mEffect->RunHostCalls();
  EXPECT_EQ(mHandler->Edits().size(), edits.size());
}

// The page's process ends in the middle of a drag (a crash): the host hears the end of the drag's
// gestures at its next run-loop call, not only when it closes the view.
TEST_F(Vst3PageEditsTest, APageWhoseProcessEndsMidDragEndsItsGesturesAtOnce) {
  PagePosts(R"({"msg":"BPCFUI","paramIdx":3})");
  PagePosts(R"({"msg":"SPVFUI","paramIdx":3,"value":0.4})");
  mEffect->PostFromPage([this] { mPage->Close(); });
  RunOnEditorThread([] {});
  mEffect->RunHostCalls();
  const auto edits = mHandler->Edits();
  EXPECT_TRUE(host::WellFormedEdits(edits, kPositiveCeiling));
  EXPECT_TRUE(host::WellFormedEdits(edits, kNegativeCeiling));
  ExpectHostValuesEqualThePlugIns();
  mEffect->OnViewRemoved();
  EXPECT_EQ(mHandler->Edits().size(), edits.size());
}

// A double-click: two clicks that move nothing, then the reset to the default. The host hears one
// gesture of the leader and one of the follower, around the reset's value.
TEST_F(Vst3PageEditsTest, ADoubleClickIsOneGesturePerParameterAroundTheReset) {
  mEffect->setParamNormalized(kPositiveCeiling, 0.5);
  mHandler->Clear();
  for (int click = 0; click < 2; ++click) {
    PagePosts(R"({"msg":"BPCFUI","paramIdx":3})");
    PagePosts(R"({"msg":"EPCFUI","paramIdx":3})");
  }
  PagePosts(R"({"msg":"SPVFUI","paramIdx":3,"value":1.0})");
  RunOnEditorThread([] {});
  mEffect->RunHostCalls();
  const std::vector<EditCall> gesture{EditCall::kBegin, EditCall::kPerform, EditCall::kEnd};
  for (const Vst::ParamID id : {kPositiveCeiling, kNegativeCeiling}) {
    std::vector<EditCall> calls;
    for (const auto& edit : mHandler->Edits()) {
      if (edit.id == id) calls.push_back(edit.call);
    }
    EXPECT_EQ(calls, gesture) << id;
  }
}

// A host playing back both ceilings' lanes (Ardour, transport stopped, lanes in Touch) brings their
// values with every block and sets the leader's on the controller too. As the page's drag of the
// leader ends, the host's controller may hear the leader's lane again before a block has brought
// it: the follower that value moves is the host's own, and an edit of it would be written over the
// follower's lane at the playhead, after the page's value.
TEST_F(Vst3PageEditsTest, TheHostsPlaybackOfALeaderAsThePagesDragEndsReportsNoFollower) {
  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 64, 48000.0};
  ASSERT_EQ(mEffect->setupProcessing(setup), kResultOk);
  ASSERT_EQ(mEffect->setActive(true), kResultOk);
  ASSERT_EQ(mEffect->setProcessing(true), kResultOk);
  const auto playBack = [this](double ceiling) {
    host::ParameterChanges lanes;
    lanes.Add(kPositiveCeiling, 0, ceiling);
    lanes.Add(kNegativeCeiling, 0, ceiling);
    Vst::ProcessData block;
    block.numSamples = 0;  // parameters only
    block.inputParameterChanges = &lanes;
    return mEffect->process(block);
  };
  ASSERT_EQ(playBack(0.5), kResultOk);
  PagePosts(R"({"msg":"BPCFUI","paramIdx":3})");
  PagePosts(R"({"msg":"SPVFUI","paramIdx":3,"value":0.3})");
  PagePosts(R"({"msg":"EPCFUI","paramIdx":3})");
  RunOnEditorThread([] {});
  mEffect->RunHostCalls();
  EXPECT_TRUE(host::WellFormedEdits(mHandler->Edits(), kNegativeCeiling));
  mHandler->Clear();

  ASSERT_EQ(mEffect->setParamNormalized(kPositiveCeiling, 0.5), kResultOk);  // ahead of its block
  EXPECT_TRUE(mHandler->Edits().empty());
  ASSERT_EQ(playBack(0.5), kResultOk);
  ASSERT_EQ(mEffect->setParamNormalized(kPositiveCeiling, 0.5), kResultOk);
  EXPECT_TRUE(mHandler->Edits().empty());
  ASSERT_EQ(mEffect->setProcessing(false), kResultOk);
  ASSERT_EQ(mEffect->setActive(false), kResultOk);
}

}  // namespace
}  // namespace qt
