// The VST 2 wrapper between the host's threads and ours, with the effect on it: a host that closes
// the editor and the instance while the page drags a fader, and two host threads setting a link
// leader at once. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "effect/ParamIndex.h"
#include "effect/QuorvaTrelix.h"
#include "platform/webview/ProcessWebView.h"
#include "tests/support/LingeringHostCall.h"
#include "tests/support/LockCounter.h"
#include "tests/support/TempDataHome.h"

namespace qt {
namespace {

using namespace std::chrono_literals;

// The effect on the VST 2 wrapper whose page is the fake page end, dragging "Positive knee width"
// for good ("Link knee" is on, so every value moves "Negative knee width" too). Counts the
// instances alive, and runs a hook as the editor thread takes up what a block raised.
class DraggedEffect final : public QuorvaTrelix {
 public:
  explicit DraggedEffect(vst2::HostCallback host) : QuorvaTrelix(Info(host)) { ++sAlive; }
  ~DraggedEffect() override { --sAlive; }

  static InstanceInfo Info(vst2::HostCallback host) {
    InstanceInfo info;
    info.hostCallback = reinterpret_cast<void (*)()>(host);
    return info;
  }

  static inline std::atomic<int> sAlive{0};
  std::function<void()> onNotice;  // editor thread

 protected:
  void OnEditorNotice() override {
    if (onNotice) onNotice();
    QuorvaTrelix::OnEditorNotice();
  }
  MakeWebView MakeWebViewFor(std::uint32_t, int, int) override {
    return [this](::qt::IWebViewListener& listener) {
      const auto post = [this](EditorLoop::Task task) { PostFromPage(std::move(task)); };
      return std::make_unique<ProcessWebView>(listener, post, ChildCommand{QT_FAKE_WEBVIEW_END, {"drag"}},
                                              WebViewWindow{});
    };
  }
};

bool IsEdit(std::int32_t opcode) {
  return opcode == vst2::kHostAutomate || opcode == vst2::kHostBeginEdit || opcode == vst2::kHostEndEdit;
}

// A host that holds its own lock around every dispatcher call and takes it in its edit handlers,
// writing down the edits that reach it from any thread but its closing one once its close began.
struct LockingHost {
  std::recursive_mutex lock;
  std::atomic<int> edits{0};
  std::atomic<bool> closeBegan{false};
  std::atomic<std::thread::id> closingThread{};
  std::atomic<int> editsFromOthersAfterClose{0};
};
LockingHost* gLockingHost = nullptr;

std::intptr_t QuietHostCallback(vst2::PluginRecord*, std::int32_t, std::int32_t, std::intptr_t, void*, float) {
  return 0;
}

// Waits, through another instance on the same editor thread (`observer`), until that thread has run
// what it had. A notice raised meanwhile is posted behind the first task: the second runs after it.
void AfterWhatTheEditorThreadHas(DraggedEffect& observer) {
  for (int i = 0; i < 2; ++i) {
    std::promise<void> ran;
    observer.PostToEditor([&] { ran.set_value(); });
    ran.get_future().wait();
  }
}

std::intptr_t LockingHostCallback(vst2::PluginRecord*, std::int32_t opcode, std::int32_t, std::intptr_t, void*,
                                  float) {
  LockingHost& host = *gLockingHost;
  if (!IsEdit(opcode)) return 0;
  if (host.closeBegan.load() && host.closingThread.load() != std::this_thread::get_id()) {
    ++host.editsFromOthersAfterClose;
  }
  const std::lock_guard hold(host.lock);
  ++host.edits;
  return 0;
}

// While the page drags, the host closes the editor and then the instance from a thread that holds
// its lock: nothing of ours may wait for a task stuck in the host's edit handler, and no edit may
// reach the host from our threads once the close began.
TEST(Vst2ThreadsTest, ClosingWhileThePageDragsNeverWaitsForAHostCallAndMakesNoneAfterwards) {
  const test::TempDataHome dataHome;
  auto* observer = new DraggedEffect(&QuietHostCallback);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    LockingHost host;
    gLockingHost = &host;
    auto* effect = new DraggedEffect(&LockingHostCallback);
    vst2::PluginRecord& record = effect->Record();
    const auto dispatch = [&](std::int32_t opcode, void* ptr = nullptr) {
      const std::lock_guard hold(host.lock);
      return record.dispatcher(&record, opcode, 0, 0, ptr, 0.0f);
    };
    dispatch(vst2::kOpOpen);
    int window = 0;
    ASSERT_EQ(dispatch(vst2::kOpEditOpen, &window), 1);
    // The host's UI thread idles the editor while the page's edits come in.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (host.edits.load() < 60 && std::chrono::steady_clock::now() < giveUp) {
      dispatch(vst2::kOpEditIdle);
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(host.edits.load(), 60) << "the page's drag never reached the host";

    // The shared editor thread is busy (another instance's work) until the host has closed, so the
    // page's messages queue up; the host closes meanwhile, with more of its own calls before the last.
    std::promise<void> busy;
    std::promise<void> hostClosed;
    effect->PostToEditor([&busy, closedFuture = hostClosed.get_future().share()] {
      busy.set_value();
      closedFuture.wait();
    });
    busy.get_future().wait();
    auto closed = std::async(std::launch::async, [&] {
      const std::lock_guard hold(host.lock);
      host.closingThread.store(std::this_thread::get_id());
      host.closeBegan.store(true);
      record.dispatcher(&record, vst2::kOpEditClose, 0, 0, nullptr, 0.0f);
      record.dispatcher(&record, vst2::kOpMainsChanged, 0, 0, nullptr, 0.0f);
      record.dispatcher(&record, vst2::kOpClose, 0, 0, nullptr, 0.0f);
    });
    if (closed.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << "the close waited for a task inside a host call that waits for the host's lock";
      std::_Exit(1);  // the stuck threads would hang the test program
    }
    hostClosed.set_value();
    AfterWhatTheEditorThreadHas(*observer);  // a late edit of ours would have come by now
    EXPECT_EQ(host.editsFromOthersAfterClose.load(), 0);
  }
  observer->Record().dispatcher(&observer->Record(), vst2::kOpClose, 0, 0, nullptr, 0.0f);
}

test::LingeringHostCall* gLingering = nullptr;

// A host whose I/O-changed handler takes a while (it recomputes its latency).
std::intptr_t SlowLatencyHostCallback(vst2::PluginRecord*, std::int32_t opcode, std::int32_t, std::intptr_t, void*,
                                      float) {
  if (opcode == vst2::kHostIoChanged) gLingering->Enter();
  return 0;
}

// An instance opened and prepared at 48 kHz for 64-frame blocks, with one block processed.
class PreparedInstance {
 public:
  explicit PreparedInstance(vst2::HostCallback host) : mEffect(new DraggedEffect(host)), mRecord(mEffect->Record()) {
    Dispatch(vst2::kOpOpen);
    Dispatch(vst2::kOpSetSampleRate, 0, 48000.0f);
    Dispatch(vst2::kOpSetBlockSize, 64);
    Dispatch(vst2::kOpMainsChanged, 1);
    ProcessBlock();
  }
  DraggedEffect& Effect() { return *mEffect; }
  vst2::PluginRecord& Record() { return mRecord; }
  std::intptr_t Dispatch(std::int32_t opcode, std::intptr_t value = 0, float opt = 0.0f) {
    return mRecord.dispatcher(&mRecord, opcode, 0, value, nullptr, opt);
  }
  void ProcessBlock() {
    std::vector<float> samples(64, 0.25f);
    float* channels[] = {samples.data(), samples.data()};
    mRecord.processReplacing(&mRecord, channels, channels, 64);
  }
  // "Oversampling" to "None": the next block finds another latency.
  void ChangeLatency() {
    mRecord.setParameter(&mRecord, 11, 0.0f);
    ProcessBlock();
  }

 private:
  DraggedEffect* mEffect;
  vst2::PluginRecord& mRecord;
};

// The host frees what it keeps for the instance once effClose returns. Whatever moment of a latency
// notice the close falls on (as the editor thread takes it up, while the host is inside the call),
// no call of ours is inside the host when effClose returns, and none enters later.
TEST(Vst2ThreadsTest, NoCallOfOursIsInsideTheHostOnceEffCloseReturns) {
  const test::TempDataHome dataHome;
  enum class Moment { kAsTheEditorThreadTakesItUp, kWhileTheHostIsInsideTheCall };
  auto* observer = new DraggedEffect(&QuietHostCallback);
  for (const Moment moment : {Moment::kAsTheEditorThreadTakesItUp, Moment::kWhileTheHostIsInsideTheCall}) {
    SCOPED_TRACE(static_cast<int>(moment));
    test::LingeringHostCall host;
    gLingering = &host;
    PreparedInstance instance(&SlowLatencyHostCallback);  // "Auto": the first latency
    ASSERT_TRUE(host.WaitForCall());

    DraggedEffect& effect = instance.Effect();
    std::promise<void> takenUp;
    std::promise<void> release;
    if (moment == Moment::kAsTheEditorThreadTakesItUp) {
      effect.onNotice = [&takenUp, released = release.get_future().share()] {
        takenUp.set_value();
        released.wait();
      };
    } else {
      host.Linger([&effect] { return effect.HostCalls().CloseAwaitsCallUnderWay(); });
    }
    instance.ChangeLatency();
    if (moment == Moment::kAsTheEditorThreadTakesItUp) {
      takenUp.get_future().wait();
    } else {
      ASSERT_TRUE(host.WaitForCall());
    }
    instance.Dispatch(vst2::kOpClose);
    host.Closed();
    if (moment == Moment::kAsTheEditorThreadTakesItUp) release.set_value();
    AfterWhatTheEditorThreadHas(*observer);
    EXPECT_EQ(host.CallsAfterClose(), 0);
  }
  observer->Record().dispatcher(&observer->Record(), vst2::kOpClose, 0, 0, nullptr, 0.0f);
}

// A host that holds a lock of its own around effClose and takes it in its I/O-changed handler,
// where it reads the latency from the record, as a host that serialises its calls per plug-in does.
struct LatencyLockingHost {
  std::mutex lock;
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  int returned = 0;
  int afterward = 0;  // any call once the late one has returned
  std::int32_t delay = -1;
};
LatencyLockingHost* gLatencyLocking = nullptr;

std::intptr_t LatencyLockingHostCallback(vst2::PluginRecord* record, std::int32_t opcode, std::int32_t,
                                         std::intptr_t, void*, float) {
  LatencyLockingHost& host = *gLatencyLocking;
  {
    const std::lock_guard guard(host.mutex);
    if (host.returned > 1) ++host.afterward;
    if (opcode != vst2::kHostIoChanged) return 0;
    ++host.entered;
    host.changed.notify_all();
  }
  const std::lock_guard hold(host.lock);
  const std::lock_guard guard(host.mutex);
  host.delay = record->initialDelay;
  ++host.returned;
  host.changed.notify_all();
  return 0;
}

// That host closes the instance while our editor thread's latency notice waits for its lock:
// effClose returns within its bound, the notice returns later into the record, still there, and
// the instance ends then, making nothing more.
TEST(Vst2ThreadsTest, AHostHoldingItsLockAroundEffCloseThatTheLatencyNoticeTakesClosesWithinTheBound) {
  const test::TempDataHome dataHome;
  auto* observer = new DraggedEffect(&QuietHostCallback);
  LatencyLockingHost host;
  gLatencyLocking = &host;
  const int alive = DraggedEffect::sAlive.load();
  {
    PreparedInstance instance(&LatencyLockingHostCallback);
    const auto waitFor = [&](auto done) {
      std::unique_lock guard(host.mutex);
      return host.changed.wait_for(guard, 20s, done);
    };
    ASSERT_TRUE(waitFor([&] { return host.returned == 1; })) << "the first latency never reached the host";
    auto closed = std::async(std::launch::async, [&] {
      const std::lock_guard hold(host.lock);
      instance.ChangeLatency();
      if (!waitFor([&] { return host.entered == 2; })) return false;
      const auto start = std::chrono::steady_clock::now();
      instance.Dispatch(vst2::kOpClose);
      ::testing::Test::RecordProperty(
          "close_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start).count()));
      return true;
    });
    if (closed.wait_for(20s) != std::future_status::ready) {
      ADD_FAILURE() << "effClose waited for a notice that waits for the host's lock";
      std::_Exit(1);  // the stuck threads would hang the test program
    }
    ASSERT_TRUE(closed.get()) << "the latency change never reached the host";
    ASSERT_TRUE(waitFor([&] { return host.returned == 2; }));
  }
  AfterWhatTheEditorThreadHas(*observer);
  EXPECT_EQ(host.delay, 0);  // "None"
  EXPECT_EQ(DraggedEffect::sAlive.load(), alive);  // the instance has ended
  EXPECT_EQ(host.afterward, 0);
  observer->Record().dispatcher(&observer->Record(), vst2::kOpClose, 0, 0, nullptr, 0.0f);
}

// The host's UI thread opened the editor; the page asks for another size, which waits for the UI
// thread's next idle call. Meanwhile another host thread sets "Oversampling" and a sample rate,
// and the latency changes: it hears of that on its own thread, and of the size on its UI thread.
TEST(Vst2ThreadsTest, ASizeTheEditorAsksForReachesTheHostOnItsUiThreadOnly) {
  const test::TempDataHome dataHome;
  struct Told {
    std::int32_t opcode;
    std::thread::id thread;
  };
  static std::mutex mutex;
  static std::vector<Told> told;
  const auto host = [](vst2::PluginRecord*, std::int32_t opcode, std::int32_t, std::intptr_t, void*,
                       float) -> std::intptr_t {
    if (opcode == vst2::kHostSizeWindow || opcode == vst2::kHostIoChanged) {
      const std::lock_guard lock(mutex);
      told.push_back({opcode, std::this_thread::get_id()});
    }
    return 0;
  };
  PreparedInstance instance(host);
  DraggedEffect& effect = instance.Effect();
  int window = 0;
  ASSERT_EQ(effect.Record().dispatcher(&effect.Record(), vst2::kOpEditOpen, 0, 0, &window, 0.0f), 1);
  std::promise<void> asked;
  effect.PostToEditor([&] {
    effect.ResizeEditorView(800, 600);
    asked.set_value();
  });
  asked.get_future().wait();
  {
    const std::lock_guard lock(mutex);
    told.clear();
  }
  std::thread other([&] {
    effect.Record().setParameter(&effect.Record(), 11, 0.0f);  // "None"
    instance.Dispatch(vst2::kOpSetSampleRate, 0, 44100.0f);
  });
  const std::thread::id otherId = other.get_id();
  other.join();
  instance.Dispatch(vst2::kOpEditIdle);
  instance.Dispatch(vst2::kOpClose);
  const std::lock_guard lock(mutex);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].opcode, vst2::kHostIoChanged);
  EXPECT_EQ(told[0].thread, otherId);
  EXPECT_EQ(told[1].opcode, vst2::kHostSizeWindow);
  EXPECT_EQ(told[1].thread, std::this_thread::get_id());
}

// A host that counts, without a lock of its own, the edits reaching it.
struct CountingHost {
  std::atomic<int> automates{0};
  std::atomic<int> beginsAndEnds{0};
};
CountingHost* gCountingHost = nullptr;

std::intptr_t CountingHostCallback(vst2::PluginRecord*, std::int32_t opcode, std::int32_t, std::intptr_t, void*,
                                   float) {
  if (opcode == vst2::kHostAutomate) ++gCountingHost->automates;
  if (opcode == vst2::kHostBeginEdit || opcode == vst2::kHostEndEdit) ++gCountingHost->beginsAndEnds;
  return 0;
}

// "Positive ceiling" set on two threads at once, with "Link ceiling" on: each setting thread tells
// the host of the follower its value moved, itself, as a plain automate (the host's own value is no
// edit of the plug-in's); neither takes a lock, since a host may set parameters on its audio thread.
TEST(Vst2ThreadsTest, TwoThreadsSettingALeaderAtOnceEachReportTheFollowerThemselvesWithoutALock) {
  const test::TempDataHome dataHome;
  CountingHost host;
  gCountingHost = &host;
  vst2::PluginRecord& record = (new DraggedEffect(&CountingHostCallback))->Record();
  record.dispatcher(&record, vst2::kOpOpen, 0, 0, nullptr, 0.0f);  // its announcement is an edit of its own
  host.automates.store(0);
  host.beginsAndEnds.store(0);
  constexpr int kSets = 100000;
  std::atomic<long> locks{0};
  std::atomic<int> ready{0};
  const auto setLeader = [&](float base) {
    for (++ready; ready.load() < 2;) {
    }
    for (int i = 0; i < kSets; ++i) {
      locks += test::LocksDuring(
          [&] { record.setParameter(&record, kPositiveCeiling, base + static_cast<float>(i % 100) / 1000.0f); });
    }
  };
  std::thread other(setLeader, 0.5f);
  setLeader(0.1f);
  other.join();
  EXPECT_EQ(locks.load(), 0);
  EXPECT_EQ(host.beginsAndEnds.load(), 0);
  EXPECT_EQ(host.automates.load(), 2 * kSets);
  record.dispatcher(&record, vst2::kOpClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace qt
