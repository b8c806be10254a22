#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HostThreadRace.h"
#include "tests/support/TwoThreadChurn.h"
#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

// As a host drives it: the audio thread processes while the host's other thread sets parameters
// (from values and texts), saves and restores chunks and switches programs, and the plug-in's own
// editor thread ticks. Run under ThreadSanitizer.
TEST_F(Vst2LibraryTest, ProcessParameterAndChunkCallsRaceWithoutDataRace) {
  auto instance = NewPreparedInstance(2);
  Planar in(2, 64, 1.2);
  Planar out(2, 64);
  test::RaceUiAndAudioThreads(
      [&](int i) {
        instance->SetParameter(i % 12, static_cast<float>(i % 7) / 6.0f);
        instance->GetParameter((i + 3) % 12);
        instance->ParamText(vst2::kOpGetParamDisplay, i % 12);
        if (i % 10 == 0) instance->SetChunk(true, instance->GetChunk(true));
        if (i % 25 == 0) instance->SetChunk(false, instance->GetChunk(false));
        if (i % 15 == 0) instance->SetParamFromText(6, "3.5");
      },
      [&](int block) {
        if (block % 4 == 0) instance->SetParameter(block % 11, static_cast<float>(block % 5) / 4.0f);
        instance->Process(in.Pointers(), out.Pointers(), 64);
        for (const auto& channel : out.samples) {
          for (double s : channel) ASSERT_TRUE(std::isfinite(s));
        }
      });
}

// Instances share one editor thread: they come and go on two host threads while its ticks run
// into them, and each close may meet a tick of its own instance.
TEST_F(Vst2LibraryTest, InstancesComeAndGoWhileTheSharedEditorThreadTicks) {
  test::ChurnOnTwoThreads(12, [](int) {
    auto instance = NewPreparedInstance(2);
    Planar block(2, 64, 0.5);
    instance->Process(block.Pointers(), block.Pointers(), 64);
  });
}

// A chunk as a host thread was handed it, with a copy to check it against.
struct HandedChunk {
  const std::uint8_t* data = nullptr;
  std::vector<std::uint8_t> copy;

  bool Intact() const { return data == nullptr || std::equal(copy.begin(), copy.end(), data); }
};

HandedChunk AskForChunk(Vst2Instance& instance, bool program) {
  void* data = nullptr;
  const std::intptr_t size = instance.Dispatch(vst2::kOpGetChunk, program ? 1 : 0, 0, &data);
  if (size <= 0 || data == nullptr) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return {bytes, std::vector<std::uint8_t>(bytes, bytes + size)};
}

// Host threads ask for chunks at once, each with values and a program name of its own in between:
// what one was handed stays where it was, unchanged, until that thread asks again. Run under
// ThreadSanitizer and AddressSanitizer too.
TEST_F(Vst2LibraryTest, AChunkHandedToAHostThreadStaysWholeUntilThatThreadAsksAgain) {
  auto instance = NewOpenInstance();
  // Another thread's longer state would need more room than the first one's chunk has.
  const HandedChunk first = AskForChunk(*instance, true);
  ASSERT_FALSE(first.copy.empty());
  std::thread([&] {
    for (int i = 0; i < kParamCount; ++i) instance->SetParameter(i, 0.123456789f);
    EXPECT_GT(AskForChunk(*instance, true).copy.size(), first.copy.size());
  }).join();
  EXPECT_TRUE(first.Intact());

  constexpr int kTurns = 1000;
  std::atomic<int> ready{0};
  std::atomic<int> changed{0};
  const auto askOverAndOver = [&](int thread) {
    HandedChunk handed[2];  // bank, program
    for (++ready; ready.load() < 2;) std::this_thread::yield();
    for (int i = 0; i < kTurns; ++i) {
      instance->SetParameter(thread == 0 ? kInput : kPositiveKneeWidth, static_cast<float>(i % 9) / 8.0f);
      if (thread == 1) {
        std::string name(static_cast<std::size_t>(1 + i % 23), 'n');
        instance->Dispatch(vst2::kOpSetProgramName, 0, 0, name.data());
      }
      for (const HandedChunk& chunk : handed) {
        if (!chunk.Intact()) ++changed;
      }
      const bool program = (i + thread) % 2 == 1;
      handed[program ? 1 : 0] = AskForChunk(*instance, program);
      EXPECT_FALSE(handed[program ? 1 : 0].copy.empty());
    }
  };
  std::thread other(askOverAndOver, 1);
  askOverAndOver(0);
  other.join();
  EXPECT_EQ(changed.load(), 0);
}

// A host thread asks once and lives on while many others come and go, each asking with a state
// of its own: its chunk stays where it was, unchanged, however many buffers of ended threads go.
TEST_F(Vst2LibraryTest, AChunkOutlastsTheRequestsOfThreadsThatComeAndGo) {
  auto instance = NewOpenInstance();
  std::promise<void> asked;
  std::promise<void> othersDone;
  bool intact = false;
  std::thread keeper([&] {
    const HandedChunk chunk = AskForChunk(*instance, false);
    asked.set_value();
    othersDone.get_future().wait();
    intact = !chunk.copy.empty() && chunk.Intact();
  });
  asked.get_future().wait();
  for (int i = 0; i < 20; ++i) {
    std::thread([&] {
      instance->SetParameter(kInput, static_cast<float>(i) / 19.0f);
      EXPECT_FALSE(AskForChunk(*instance, false).copy.empty());
    }).join();
  }
  othersDone.set_value();
  keeper.join();
  EXPECT_TRUE(intact);
}

}  // namespace
}  // namespace qt::host
