// Hosts closing the instance or its editor while a call of ours is inside them: a slow host, and
// one that holds a lock of its own around the close and takes it in the call. In process: the
// effect built on the VST 3 wrapper, as the bundle holds it, its page a recording web view. Run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "effect/ParamIndex.h"
#include "effect/QuorvaTrelix.h"
#include "platform/vst3/Vst3EditorView.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/support/LingeringHostCall.h"
#include "tests/support/LockingHost.h"
#include "tests/support/TempDataHome.h"
#include "tools/host/HostApplication.h"
#include "tools/host/HostUnknown.h"
#include "tools/host/ParameterChanges.h"

namespace qt {
namespace {

using namespace Steinberg;

// A bound on waits for another thread that only a broken build reaches.
constexpr auto kSafety = std::chrono::seconds(20);

// The effect with its page in process; counts the instances alive.
class ClosedEffect final : public QuorvaTrelix {
 public:
  ClosedEffect() : QuorvaTrelix(InstanceInfo{}) { ++sAlive; }
  ~ClosedEffect() override { --sAlive; }

  static inline std::atomic<int> sAlive{0};
  RecordingWebView* page = nullptr;  // editor thread

 protected:
  MakeWebView EditorProcessWebView(std::uint32_t) override {
    return [this](::qt::IWebViewListener& listener) {
      auto view = std::make_unique<RecordingWebView>(listener);
      page = view.get();
      return view;
    };
  }
};

// A host's component handler that takes a lock of its own, the one it holds around its closes, in
// every call it is made ("begin 3", "value 3", "end 3", "restart"); a restart may also linger.
class LockingHandler final : public host::HostRefCounted<Vst::IComponentHandler> {
 public:
  test::LockingHost host;
  test::LingeringHostCall restartCall;

  tresult PLUGIN_API beginEdit(Vst::ParamID id) override { return Take("begin " + std::to_string(id)); }
  tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue) override {
    return Take("value " + std::to_string(id));
  }
  tresult PLUGIN_API endEdit(Vst::ParamID id) override { return Take("end " + std::to_string(id)); }
  tresult PLUGIN_API restartComponent(int32) override {
    restartCall.Enter();
    return Take("restart");
  }

 private:
  tresult Take(std::string what) {
    host.Take(std::move(what));
    return kResultOk;
  }
};

class Vst3CloseTest : public ::testing::Test {
 protected:
  void SetUp() override { mObserver->initialize(&mHostApplication); }
  void TearDown() override {
    mObserver->terminate();
    mObserver->release();
    mHandler->release();
  }

  // A new instance, initialised, with the handler, prepared at 48 kHz for 64-frame blocks in
  // stereo; the host knows its latency.
  ClosedEffect* NewPreparedEffect() {
    auto* effect = new ClosedEffect;
    effect->initialize(&mHostApplication);
    effect->setComponentHandler(mHandler);
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    effect->setBusArrangements(&stereo, 1, &stereo, 1);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 64, 48000.0};
    effect->setupProcessing(setup);
    effect->setActive(true);
    effect->setProcessing(true);
    effect->getLatencySamples();
    return effect;
  }
  // As the audio thread: a block that sets "Oversampling" to "None", whose reconfiguration finds
  // another latency.
  static void ChangeLatency(ClosedEffect& effect) {
    host::ParameterChanges changes;
    changes.Add(kOversampling, 0, 0.0);
    std::vector<double> left(64, 0.25);
    std::vector<double> right(64, 0.25);
    double* channels[] = {left.data(), right.data()};
    Vst::AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers64 = channels;
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample64;
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = data.outputs = &bus;
    data.inputParameterChanges = &changes;
    ASSERT_EQ(effect.process(data), kResultOk);
  }
  // Runs task on the shared editor thread and waits for it and for what it let go of.
  void RunOnEditorThread(const std::function<void()>& task) {
    std::promise<void> done;
    mObserver->PostToEditor([&] {
      task();
      done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(kSafety), std::future_status::ready);
  }

  const test::TempDataHome mDataHome;
  host::HostApplication mHostApplication;
  ClosedEffect* mObserver = new ClosedEffect;  // keeps the shared editor thread
  LockingHandler* mHandler = new LockingHandler;
};

// The host may let go of its handler once terminate returns: a latency notice our editor thread is
// making (the host lingers in it until terminate waits for it) ends first, and none begins
// afterwards.
TEST_F(Vst3CloseTest, TerminateReturnsOnlyOnceNoCallOfOursIsInsideTheHost) {
  ClosedEffect* effect = NewPreparedEffect();
  mHandler->restartCall.Linger([effect] { return effect->HostCalls().CloseAwaitsCallUnderWay(); });
  ChangeLatency(*effect);
  ASSERT_TRUE(mHandler->restartCall.WaitForCall()) << "the latency change never reached the host";
  effect->setActive(false);
  effect->terminate();
  mHandler->restartCall.Closed();
  effect->release();
  RunOnEditorThread([] {});
  EXPECT_EQ(mHandler->restartCall.CallsAfterClose(), 0);
}

// A host that holds its lock around terminate and the release that follows, and takes it in
// restartComponent: terminate returns within its bound; the notice returns later into the
// instance, which ends then, and nothing follows it.
TEST_F(Vst3CloseTest, AHostHoldingItsLockAroundTerminateThatTheLatencyNoticeTakesClosesWithinTheBound) {
  const int alive = ClosedEffect::sAlive.load();
  ClosedEffect* effect = NewPreparedEffect();
  test::CloseHoldingTheHostsLock(mHandler->host, [&] {
    ChangeLatency(*effect);
    ASSERT_TRUE(mHandler->host.WaitFor([](int entered, std::size_t) { return entered == 1; }));
    effect->setActive(false);
    effect->terminate();
    effect->release();
  });
  ASSERT_TRUE(mHandler->host.WaitFor([](int, std::size_t made) { return made == 1; }));
  RunOnEditorThread([] {});
  EXPECT_EQ(ClosedEffect::sAlive.load(), alive);  // the instance has ended
  EXPECT_EQ(mHandler->host.Made(), (std::vector<std::string>{"restart"}));
}

// A host without a run loop, whose performEdit takes the lock it holds around the view's removal:
// the page's drag is made on our editor thread, and a value of it waits for the host's lock as the
// host removes the view. The removal returns within its bound and ends the drag's gestures on the
// host's thread; the value comes afterwards, and nothing of the page after it.
TEST_F(Vst3CloseTest, AViewRemovedByAHostHoldingTheLockThePagesEditTakesReturnsWithinTheBound) {
  ClosedEffect* effect = NewPreparedEffect();  // "Link ceiling" is on
  auto* view = new vst3::Vst3EditorView(*effect);
  effect->OnViewAttached(*view, 0, /*runLoopCallsBack=*/false);
  RecordingWebView* page = nullptr;
  RunOnEditorThread([&] { page = effect->page; });
  ASSERT_NE(page, nullptr);
  const auto pagePosts = [&](const std::string& json) { effect->PostFromPage([page, json] { page->PostWebMessage(json); }); };
  pagePosts(R"({"msg":"BPCFUI","paramIdx":3})");
  pagePosts(R"({"msg":"SPVFUI","paramIdx":3,"value":0.4})");
  ASSERT_TRUE(mHandler->host.WaitFor([](int, std::size_t made) { return made == 4; }));
  const std::vector<std::string> drag{"begin 3", "value 3", "begin 4", "value 4"};
  ASSERT_EQ(mHandler->host.Made(), drag);

  const std::thread::id closer = test::CloseHoldingTheHostsLock(mHandler->host, [&] {
    pagePosts(R"({"msg":"SPVFUI","paramIdx":3,"value":0.5})");
    ASSERT_TRUE(mHandler->host.WaitFor([](int entered, std::size_t) { return entered == 5; }));
    effect->OnViewRemoved();  // as the view's removal does
  });
  ASSERT_TRUE(mHandler->host.WaitFor([](int, std::size_t made) { return made == 7; }));
  RunOnEditorThread([] {});  // the page's task, back from the host, has ended
  const std::vector<std::string> made = mHandler->host.Made();
  EXPECT_EQ(made, (std::vector<std::string>{"begin 3", "value 3", "begin 4", "value 4", "end 3", "end 4", "value 3"}));
  const std::vector<std::thread::id> threads = mHandler->host.Threads();
  ASSERT_EQ(threads.size(), 7u);
  EXPECT_EQ(threads[4], closer);
  EXPECT_EQ(threads[5], closer);
  EXPECT_NE(threads[6], closer);
  view->release();
  effect->terminate();
  effect->release();
}

}  // namespace
}  // namespace qt
