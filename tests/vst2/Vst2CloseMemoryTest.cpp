// The effect on the VST 2 wrapper, linked in, closed by the host while memory cannot be had: ending
// its editor allocates, and whatever of that fails, effClose still closes the instance to host
// calls and lets go of the host's hold on it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "effect/QuorvaTrelix.h"
#include "platform/webview/RecordingWebView.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TempDataHome.h"

namespace qt {
namespace {

std::atomic<int> gCallsAfterClose{0};
std::atomic<bool> gClosed{false};

std::intptr_t CountingHost(vst2::PluginRecord*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float) {
  if (gClosed.load() && opcode == vst2::kHostIoChanged) ++gCallsAfterClose;
  return 0;
}

// The effect whose page is a recording web view in process; counts the instances alive.
class PagedEffect final : public QuorvaTrelix {
 public:
  PagedEffect() : QuorvaTrelix(Info()) { ++sAlive; }
  ~PagedEffect() override { --sAlive; }

  static inline std::atomic<int> sAlive{0};

  // A latency change told as one found outside a block is: at once, on the calling thread.
  void TellLatency() { InformHostOfLatencyChange(Latency()); }

 protected:
  MakeWebView MakeWebViewFor(std::uint32_t, int, int) override {
    return [](::qt::IWebViewListener& listener) { return std::make_unique<RecordingWebView>(listener); };
  }

 private:
  static InstanceInfo Info() {
    InstanceInfo info;
    info.hostCallback = reinterpret_cast<void (*)()>(&CountingHost);
    return info;
  }
};

// Runs task on the loop's thread and waits for it and for what it let go of.
void RunOnEditorThread(EditorLoop& loop, const std::function<void()>& task) {
  std::promise<void> done;
  loop.Post([&] {
    task();
    done.set_value();
  });
  done.get_future().wait();
}

// Each allocation of effClose fails in turn, with the editor open and a task of the instance's
// editor work holding it: what is asked of the host after effClose never reaches it, and once that
// task ends the instance is gone.
TEST(Vst2CloseMemoryTest, EffCloseEndsTheInstanceWhateverAllocationFails) {
  const test::TempDataHome dataHome;
  auto* observer = new PagedEffect;  // keeps the shared editor thread for the loop below
  EditorLoop& loop = observer->IPlugAPIBase::Loop();
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    gClosed.store(false);
    gCallsAfterClose.store(0);
    auto* effect = new PagedEffect;
    vst2::PluginRecord& record = effect->Record();
    record.dispatcher(&record, vst2::kOpOpen, 0, 0, nullptr, 0.0f);
    int window = 0;
    ASSERT_EQ(record.dispatcher(&record, vst2::kOpEditOpen, 0, 0, &window, 0.0f), 1);
    RunOnEditorThread(loop, [] {});  // the editor is open
    std::promise<void> held;
    std::promise<void> release;
    effect->PostToEditor([&held, released = release.get_future().share()] {
      held.set_value();
      released.wait();
    });
    held.get_future().wait();

    test::FailAllocationAfter(n);
    record.dispatcher(&record, vst2::kOpClose, 0, 0, nullptr, 0.0f);
    const bool failed = !test::AllocationFailurePending();
    test::FailAllocationAfter(-1);
    gClosed.store(true);
    effect->TellLatency();
    release.set_value();
    RunOnEditorThread(loop, [] {});  // the held task, and the instance's end it leads to, are over

    EXPECT_EQ(PagedEffect::sAlive.load(), 1) << "the instance was not released";
    EXPECT_EQ(gCallsAfterClose.load(), 0);
    if (!failed) break;
  }
  observer->Record().dispatcher(&observer->Record(), vst2::kOpClose, 0, 0, nullptr, 0.0f);
}

}  // namespace
}  // namespace qt
