#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

using namespace vst2;

// What the host sees when the plug-in says its I/O changed: the calling thread and the delay.
struct IoChange {
  std::thread::id thread;
  std::int32_t initialDelay;
};

class IoChangeLog {
 public:
  explicit IoChangeLog(Vst2Instance& instance) : mInstance(instance) {
    instance.SetHostCallHook([this](const Vst2Instance::HostCall& call) {
      if (call.opcode != kHostIoChanged) return;
      const IoChange change{call.thread, std::atomic_ref(mInstance.Record().initialDelay).load()};
      std::lock_guard lock(mMutex);
      mChanges.push_back(change);
    });
  }
  ~IoChangeLog() { mInstance.SetHostCallHook({}); }

  // The changes so far, waiting up to five seconds for the first one.
  std::vector<IoChange> Await() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Changes().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Changes();
  }
  std::vector<IoChange> Changes() {
    std::lock_guard lock(mMutex);
    return mChanges;
  }

 private:
  Vst2Instance& mInstance;
  std::mutex mMutex;
  std::vector<IoChange> mChanges;
};

TEST_F(Vst2LibraryTest, ResetsTellTheHostTheNewLatencyAtOnce) {
  auto instance = NewOpenInstance();
  IoChangeLog log(*instance);
  ASSERT_TRUE(instance->Prepare(48000.0, kMaxBlock, 2));  // "Auto" at 48 kHz: 16x and 2x
  const auto changes = log.Changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].thread, std::this_thread::get_id());
  EXPECT_EQ(changes[0].initialDelay, 5);
  EXPECT_EQ(instance->Record().initialDelay, 5);
}

TEST_F(Vst2LibraryTest, ALatencyChangeInProcessReachesTheHostOutsideProcess) {
  auto instance = NewPreparedInstance(2);
  IoChangeLog log(*instance);
  // "None" takes effect inside the next block, on the audio thread.
  instance->SetParameter(kOversampling, 0.0f);
  std::thread::id audioThread;
  std::thread audio([&] {
    audioThread = std::this_thread::get_id();
    Planar block(2, 64);
    instance->Process(block.Pointers(), block.Pointers(), 64);
    EXPECT_TRUE(log.Changes().empty());  // nothing was said inside the call
  });
  audio.join();
  const auto changes = log.Await();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NE(changes[0].thread, audioThread);
  EXPECT_EQ(changes[0].initialDelay, 0);
  EXPECT_EQ(instance->Record().initialDelay, 0);
}

// A host that hands the I/O change to its UI thread and waits for it, while that thread is busy
// restoring a chunk into the plug-in: nothing of ours may be locked around the call.
TEST_F(Vst2LibraryTest, HostCallsAreMadeWithoutHoldingALockOfOurs) {
  auto instance = NewPreparedInstance(2);
  const auto chunk = instance->GetChunk(true);
  std::promise<void> uiDone;
  auto done = uiDone.get_future();
  std::atomic<bool> once{false};
  instance->SetHostCallHook([&](const Vst2Instance::HostCall& call) {
    if (call.opcode != kHostIoChanged || once.exchange(true)) return;
    std::thread ui([&] {
      instance->SetChunk(true, chunk);
      instance->SetParameter(kInput, 0.6f);
    });
    ui.join();
    uiDone.set_value();
  });
  instance->SetParameter(kOversampling, 0.0f);
  Planar block(2, 64);
  instance->Process(block.Pointers(), block.Pointers(), 64);
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the I/O change never returned: a lock of ours was held around it";
    std::_Exit(1);  // the stuck threads would hang the test program
  }
  instance->SetHostCallHook({});
}

TEST_F(Vst2LibraryTest, EditorGivesItsRectangleAndAnOpenThatCannotSucceedFailsCleanly) {
  auto instance = NewOpenInstance();
  ASSERT_TRUE(instance->Record().flags & kFlagHasEditor);
  EditorRect* rect = nullptr;
  ASSERT_EQ(instance->Dispatch(kOpEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->right, 1080);
  EXPECT_EQ(rect->bottom, 720);

  // No window of that id, or none at all: nothing opens.
  EXPECT_EQ(instance->Dispatch(kOpEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{0x7fffff})), 0);
  EXPECT_EQ(instance->Dispatch(kOpEditOpen, 0, 0, nullptr), 0);
  EXPECT_EQ(instance->Dispatch(kOpEditIdle), 1);
  EXPECT_EQ(instance->Dispatch(kOpEditClose), 1);
  EXPECT_EQ(instance->Dispatch(kOpEditGetRect), 0);
  Planar block(2, 64, 0.5);
  instance->Process(block.Pointers(), block.Pointers(), 64);  // still a working instance
}

}  // namespace
}  // namespace qt::host
