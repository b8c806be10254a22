// The AAX editor object and the effect's view object on the host's user-interface thread (the test
// thread), with the library's editor thread running beside it: the host's view container gets a
// size request once per new size, and only while its view is the stored one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "formats/aax/AaxCreateProcs.h"
#include "platform/aax/AAX_CEffectGUI_IPLUG.h"
#include "platform/aax/IPlugAAX.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/aax/AaxLibrary.h"
#include "tests/support/LingeringHostCall.h"

namespace qt::aax::test {
namespace {

class RecordingViewContainer final : public AAX_IViewContainer {
 public:
  explicit RecordingViewContainer(std::uintptr_t window) : mWindow(window) {}
  AAX_EViewContainer_Type GetType() override { return AAX_EViewContainer_Type::kX11Window; }
  void* GetPtr() override { return reinterpret_cast<void*>(mWindow); }
  AAX_Result SetViewSize(const AAX_Point& size) override {
    sizes.push_back({size.horz, size.vert});
    return AAX_SUCCESS;
  }
  std::vector<std::pair<float, float>> sizes;  // width, height

 private:
  std::uintptr_t mWindow;
};

// The host's side of the instance: writes down what it is told ("touch ID", "value ID V",
// "release ID", "latency N") with the thread it came on. Its latency handler can be made to linger,
// as a slow host's does (`latencyCall`), or to take the host's own lock.
class HostController final : public AAX_IController {
 public:
  struct Told {
    std::string what;
    std::thread::id thread;
  };

  ::qt::test::LingeringHostCall latencyCall;
  std::recursive_mutex hostLock;
  std::atomic<bool> lockInLatencyHandler{false};
  std::atomic<bool> inLatencyHandler{false};

  std::vector<Told> Take() {
    std::lock_guard lock(mMutex);
    return std::exchange(mTold, {});
  }
  // The parameter notices only: the latency the opening's reset found comes whenever it comes.
  std::vector<Told> TakeEdits() {
    std::vector<Told> edits = Take();
    std::erase_if(edits, [](const Told& told) { return told.what.rfind("latency", 0) == 0; });
    return edits;
  }

  AAX_Result GetSampleRate(double* rate) const override {
    *rate = 48000.0;
    return AAX_SUCCESS;
  }
  AAX_Result GetHostName(char* name, std::uint32_t) const override {
    name[0] = '\0';
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(std::int32_t samples) override {
    // The flag is raised before the handler waits for the host's lock.
    if (lockInLatencyHandler.load()) {
      inLatencyHandler.store(true);
      const std::lock_guard hold(hostLock);
      return Tell("latency " + std::to_string(samples));
    }
    Tell("latency " + std::to_string(samples));
    latencyCall.Enter();
    return AAX_SUCCESS;
  }
  AAX_Result TouchParameter(const char* paramId) override { return Tell(std::string("touch ") + paramId); }
  AAX_Result SetParameterNormalizedValue(const char* paramId, double normalized) override {
    return Tell(std::string("value ") + paramId + " " + std::to_string(normalized));
  }
  AAX_Result ReleaseParameter(const char* paramId) override { return Tell(std::string("release ") + paramId); }

 private:
  AAX_Result Tell(std::string what) {
    std::lock_guard lock(mMutex);
    mTold.push_back({std::move(what), std::this_thread::get_id()});
    return AAX_SUCCESS;
  }

  std::mutex mMutex;
  std::vector<Told> mTold;
};

// The editor object with the page on a recording web view in place of the editor process.
class RecordedEffectGui final : public AAX_CEffectGUI_IPLUG {
 public:
  std::vector<std::uint64_t> windows;
  RecordingWebView* page = nullptr;  // editor thread

 protected:
  WebViewEditorDelegate::MakeWebView MakeWebViewFor(std::uint64_t window, int, int) override {
    windows.push_back(window);
    return [this](IWebViewListener& listener) {
      auto view = std::make_unique<RecordingWebView>(listener);
      page = view.get();
      return view;
    };
  }
};

class AaxEditorTest : public ::testing::Test {
 protected:
  AaxEditorTest() : mEffect(static_cast<AAX_IEffectParameters*>(CreateAaxEffect())) {
    mPlug = dynamic_cast<IPlugAAX*>(mEffect.get());
    mGui->Initialize(mEffect.get());
  }

  // Runs task on the editor thread and waits for it.
  void OnEditorThread(std::function<void()> task) {
    std::promise<void> done;
    mPlug->PostToEditor([&] {
      task();
      done.set_value();
    });
    done.get_future().wait();
  }
  void RequestSize(int width, int height) {
    OnEditorThread([this, width, height] { mPlug->ResizeEditorView(width, height); });
  }
  std::pair<float, float> ViewSize() {
    AAX_Point size;
    EXPECT_EQ(mGui->GetViewSize(&size), AAX_SUCCESS);
    return {size.horz, size.vert};
  }

  std::unique_ptr<AAX_IEffectParameters, AaxReleaser<AAX_IEffectParameters>> mEffect;
  IPlugAAX* mPlug = nullptr;
  std::unique_ptr<RecordedEffectGui, AaxReleaser<AAX_IEffectGUI>> mGui{new RecordedEffectGui};
  RecordingViewContainer mFirst{0x2a00001};
  RecordingViewContainer mSecond{0x2a00002};
};

TEST_F(AaxEditorTest, TheViewOpensTheEditorInTheContainersWindowAndThenStoresIt) {
  IPlugAAXView_Interface* view = mPlug->GetEmbeddedAaxView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ViewContainer(), nullptr);
  ASSERT_EQ(mGui->SetViewContainer(&mFirst), AAX_SUCCESS);
  EXPECT_EQ(mGui->windows, std::vector<std::uint64_t>{0x2a00001});
  EXPECT_EQ(view->ViewContainer(), &mFirst);
  OnEditorThread([this] { EXPECT_TRUE(mPlug->IsEditorOpen()); });
  EXPECT_EQ(ViewSize(), std::make_pair(1080.0f, 720.0f));

  ASSERT_EQ(mGui->SetViewContainer(nullptr), AAX_SUCCESS);
  EXPECT_EQ(view->ViewContainer(), nullptr);
  OnEditorThread([this] { EXPECT_FALSE(mPlug->IsEditorOpen()); });
  EXPECT_EQ(mPlug->GetEmbeddedAaxView(), view) << "one view object for the effect's whole life";

  // A container without a native window: nothing happens.
  RecordingViewContainer windowless(0);
  ASSERT_EQ(mGui->SetViewContainer(&windowless), AAX_SUCCESS);
  EXPECT_EQ(view->ViewContainer(), nullptr);
  EXPECT_EQ(mGui->windows.size(), 1u);
}

TEST_F(AaxEditorTest, TheContainerIsAskedOncePerNewSizeAtTheHostsTimerCall) {
  mGui->SetViewContainer(&mFirst);
  RequestSize(800, 533);
  RequestSize(800, 533);
  EXPECT_TRUE(mFirst.sizes.empty()) << "asked on the host's thread only";
  mGui->TimerWakeup();
  RequestSize(1080, 720);
  // The page's own resize message takes the same way.
  OnEditorThread([this] {
    mGui->page->CompleteNavigation(true);
    mGui->page->PostWebMessage(R"({"msg":"SAMFUI","msgTag":-99,"ctrlTag":-1,"data":"eyJ4Ijo3MDAsInkiOjQ2Nn0="})");
  });
  mGui->TimerWakeup();
  const std::vector<std::pair<float, float>> expected = {{800.0f, 533.0f}, {1080.0f, 720.0f}, {700.0f, 466.0f}};
  EXPECT_EQ(mFirst.sizes, expected);
  EXPECT_EQ(ViewSize(), std::make_pair(700.0f, 466.0f));
}

TEST_F(AaxEditorTest, EverySizeIsKeptWithinThisBuildsEditorLimits) {
  mGui->SetViewContainer(&mFirst);
  for (const auto& [width, height] : {std::pair{5000, 100}, std::pair{100, 5000}, std::pair{-1, 40000}}) {
    RequestSize(width, height);
    mGui->TimerWakeup();
  }
  const std::vector<std::pair<float, float>> expected = {{2160.0f, 360.0f}, {540.0f, 1440.0f}};
  EXPECT_EQ(mFirst.sizes, expected);
  EXPECT_EQ(ViewSize(), std::make_pair(540.0f, 1440.0f));
}

TEST_F(AaxEditorTest, NothingReachesAContainerAfterItsViewWentOrBeforeTheNextIsStored) {
  mGui->SetViewContainer(&mFirst);
  RequestSize(800, 533);
  mGui->SetViewContainer(nullptr);  // asked for the first view, never made to it
  mGui->TimerWakeup();
  RequestSize(900, 600);  // no view: only the size is kept
  mGui->SetViewContainer(&mSecond);
  mGui->TimerWakeup();
  EXPECT_TRUE(mFirst.sizes.empty());
  EXPECT_TRUE(mSecond.sizes.empty());
  EXPECT_EQ(ViewSize(), std::make_pair(900.0f, 600.0f));

  // A new view replacing the stored one without a removal between them.
  RequestSize(1000, 666);
  mGui->SetViewContainer(&mFirst);
  mGui->TimerWakeup();
  RequestSize(1200, 800);
  mGui->TimerWakeup();
  EXPECT_TRUE(mSecond.sizes.empty());
  EXPECT_EQ(mFirst.sizes, (std::vector<std::pair<float, float>>{{1200.0f, 800.0f}}));
}

// The page's drag reaches the host at its timer call as a touch and updates; one the page leaves
// open is released when its view goes. A preset the page loads reaches the host as an update of
// each value it changed, and touches nothing.
TEST_F(AaxEditorTest, PageEditsAndPresetsReachTheHostAsTouchesAndUpdates) {
  HostController host;
  ASSERT_EQ(mEffect->Initialize(&host), AAX_SUCCESS);
  const auto told = [&host] {
    std::vector<std::string> what;
    for (const HostController::Told& entry : host.TakeEdits()) what.push_back(entry.what);
    return what;
  };
  mGui->SetViewContainer(&mFirst);
  OnEditorThread([this] {
    mGui->page->CompleteNavigation(true);
    mGui->page->PostWebMessage(R"({"msg":"BPCFUI","paramIdx":6})");
    mGui->page->PostWebMessage(R"({"msg":"SPVFUI","paramIdx":6,"value":0.6})");
  });
  mGui->TimerWakeup();
  // "Input" is parameter "7"; "Link I/O" moves "Output" ("8") with it.
  EXPECT_EQ(told(), (std::vector<std::string>{"touch 7", "value 7 0.600000", "touch 8", "value 8 0.400000"}));
  mGui->SetViewContainer(nullptr);
  EXPECT_EQ(told(), (std::vector<std::string>{"release 7", "release 8"}));

  mGui->SetViewContainer(&mSecond);
  OnEditorThread([this] {
    mGui->page->CompleteNavigation(true);
    mGui->page->PostWebMessage(R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":-1,"data":"RW1wdHk="})");  // "Empty"
  });
  mGui->TimerWakeup();
  EXPECT_EQ(told(), (std::vector<std::string>{"value 7 0.500000", "value 8 0.500000"}));
  mGui->SetViewContainer(nullptr);
  EXPECT_EQ(mEffect->Uninitialize(), AAX_SUCCESS);
}

// What the page asks of the host waits for the host's timer call on its own thread; once the
// view's removal began, the page reaches the host no more.
TEST_F(AaxEditorTest, ThePagesEditsReachTheHostAtItsTimerCallAndNoneOnceTheViewIsGone) {
  HostController host;
  ASSERT_EQ(mEffect->Initialize(&host), AAX_SUCCESS);
  mGui->SetViewContainer(&mFirst);
  const auto post = [this] { mGui->page->PostWebMessage(R"({"msg":"SPVFUI","paramIdx":6,"value":0.75})"); };
  const auto drag = [&] { OnEditorThread(post); };
  drag();
  EXPECT_TRUE(host.TakeEdits().empty());
  mGui->TimerWakeup();
  const std::vector<HostController::Told> told = host.TakeEdits();
  std::vector<std::string> what;
  for (const auto& entry : told) {
    what.push_back(entry.what);
    EXPECT_EQ(entry.thread, std::this_thread::get_id()) << entry.what;
  }
  // "Input" moves "Output" by its link: both reach the host, each a gesture of its own.
  EXPECT_EQ(what, (std::vector<std::string>{"touch 7", "value 7 0.750000", "release 7", "touch 8",
                                            "value 8 0.250000", "release 8"}));

  drag();  // waits for the host's timer call, which never comes before the removal
  // A message the editor thread takes up only once the removal began (the page still there).
  std::promise<void> removing;
  std::promise<void> delivered;
  mPlug->PostToEditor([&] {
    removing.get_future().wait();
    post();
    delivered.set_value();
  });
  mGui->SetViewContainer(nullptr);
  EXPECT_EQ(host.TakeEdits().size(), 6u) << "what waited is made as the view goes, on the host's thread";
  removing.set_value();
  delivered.get_future().wait();
  mGui->TimerWakeup();
  EXPECT_TRUE(host.TakeEdits().empty());
  mEffect->Uninitialize();
}

// A latency change found on the audio thread reaches the host from our editor thread while no view
// is open. The host may delete its controller once Uninitialize returns: a call under way (a slow
// host lingers in it until Uninitialize waits for it) ends first, and none enters afterwards.
TEST_F(AaxEditorTest, UninitializeReturnsOnlyOnceNoCallOfOursIsInsideTheHost) {
  HostController host;
  ASSERT_EQ(mEffect->Initialize(&host), AAX_SUCCESS);
  ASSERT_TRUE(host.latencyCall.WaitForCall()) << "the initial reset's latency never reached the host";
  host.Take();
  host.latencyCall.Linger([this] { return mPlug->HostCalls().CloseAwaitsCallUnderWay(); });
  std::vector<float> samples(64, 0.25f);
  const float* const inputs[] = {samples.data(), samples.data()};
  float* const outputs[] = {samples.data(), samples.data()};
  const auto changeLatency = [&](const char* mode) {
    ASSERT_EQ(mEffect->UpdateParameterNormalizedValue("12", std::atof(mode)), AAX_SUCCESS);
    mEffect->RenderAudio(inputs, 2, outputs, 2, 64);  // reconfigures: the latency changes here
  };
  changeLatency("0");  // "None"
  ASSERT_TRUE(host.latencyCall.WaitForCall()) << "the latency change never reached the host";
  EXPECT_EQ(mEffect->Uninitialize(), AAX_SUCCESS);
  host.latencyCall.Closed();
  changeLatency("0.25");  // "Good (16x)": no host to tell any more
  // The notice's task is posted behind the first of these: the second runs after it.
  OnEditorThread([] {});
  OnEditorThread([] {});
  EXPECT_EQ(host.latencyCall.CallsAfterClose(), 0);
  const std::vector<HostController::Told> told = host.Take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].what, "latency 0");
  EXPECT_NE(told[0].thread, std::this_thread::get_id());
}

// A host that holds its own lock around Uninitialize and takes it in its latency handler:
// Uninitialize waits for that call only until its bound.
TEST_F(AaxEditorTest, UninitializeWaitsForNoHostCallUnderWay) {
  HostController host;
  const auto toldLatency = [&host] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!host.inLatencyHandler.load() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return host.inLatencyHandler.exchange(false);
  };
  host.lockInLatencyHandler.store(true);
  ASSERT_EQ(mEffect->Initialize(&host), AAX_SUCCESS);
  ASSERT_TRUE(toldLatency()) << "the initial reset's latency never reached the host";
  OnEditorThread([] {});
  host.Take();
  ASSERT_EQ(mEffect->UpdateParameterNormalizedValue("12", 0.0), AAX_SUCCESS);  // "None"
  std::vector<float> samples(64, 0.25f);
  const float* const inputs[] = {samples.data(), samples.data()};
  float* const outputs[] = {samples.data(), samples.data()};
  {
    const std::lock_guard hold(host.hostLock);
    mEffect->RenderAudio(inputs, 2, outputs, 2, 64);  // reconfigures: the latency changes here
    ASSERT_TRUE(toldLatency()) << "the latency change never reached the host";
    auto uninitialized = std::async(std::launch::async, [this] { return mEffect->Uninitialize(); });
    if (uninitialized.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "Uninitialize waited for a host call that waits for the host's lock";
      std::_Exit(1);  // the stuck threads would hang the test program
    }
    EXPECT_EQ(uninitialized.get(), AAX_SUCCESS);
  }
  // The call under way ends once the host lets go of its lock; nothing follows it.
  OnEditorThread([] {});
  const std::vector<HostController::Told> told = host.Take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].what, "latency 0");
  EXPECT_NE(told[0].thread, std::this_thread::get_id());
}

TEST_F(AaxEditorTest, HighlightRequestsSucceedThroughTheViewObject) {
  for (const char* id : {"3", "0", "", "x", "99999999999999999999"}) {
    EXPECT_EQ(mGui->SetControlHighlightInfo(id, true, 1), AAX_SUCCESS) << id;
  }
  EXPECT_EQ(mGui->SetControlHighlightInfo(nullptr, false, 0), AAX_SUCCESS);
  std::unique_ptr<RecordedEffectGui, AaxReleaser<AAX_IEffectGUI>> unbound(new RecordedEffectGui);
  EXPECT_EQ(unbound->SetControlHighlightInfo("3", true, 1), AAX_ERROR_INVALID_PARAMETER_ID);
}

TEST_F(AaxEditorTest, TheTrackNameIsTakenFromAnyBytesTheHostSends) {
  const std::string longName(5000, 'n');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Vocals", "Vocals"}, {std::string("Bass\0junk", 9), "Bass"}, {longName, longName.substr(0, 1024)}, {"", ""}};
  for (const auto& [bytes, name] : cases) {
    mEffect->NotificationReceived(AAX_eNotificationEvent_TrackNameChanged, bytes.data(),
                                  static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(mPlug->HostTrackName(), name);
  }
  mEffect->NotificationReceived(AAX_eNotificationEvent_TrackNameChanged, nullptr, 12);
  EXPECT_EQ(mPlug->HostTrackName(), "");
}

}  // namespace
}  // namespace qt::aax::test
