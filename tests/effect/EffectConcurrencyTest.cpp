#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>
#include <thread>

#include "EffectFixture.h"
#include "tests/support/RecordedEditor.h"

namespace qt {
namespace {

constexpr int kFrames = 16;
constexpr int kBlocks = 400;
constexpr int kMinParamRounds = 8;
constexpr int kMinEditorTicks = 40;
constexpr int kTicksPerStateRoundTrip = 4;

// A normalised value that visits every part of each range, both ends included.
double Sweep(int round, int paramIdx) { return ((round * 7 + paramIdx * 3) % 11) / 10.0; }

// The three threads of a running instance at once: the audio thread processing blocks; a thread
// moving every parameter, as the page does and as VST 2 and AAX hosts automate (the store rule and
// ApplyParamChange off the audio thread); and the editor thread with an open page, running timer
// ticks and state saves and restores. The other two keep going for as long as blocks run. Under ThreadSanitizer any
// unsynchronised access among them is reported.
class EffectConcurrencyTest : public EffectTest {};

TEST_F(EffectConcurrencyTest, BlocksParameterMovesEditorTicksAndStateRunTogether) {
  auto effect = CreateRunning();

  std::latch start(3);
  std::atomic<bool> blocksDone{false};
  bool outputsFinite = true;
  int paramRounds = 0;
  int editorTicks = 0;
  bool restoresRead = true;

  std::thread audio([&] {
    AudioBlock block(2, kFrames);
    start.arrive_and_wait();
    for (int b = 0; b < kBlocks; ++b) {
      const int nChannels = b % 5 == 4 ? 1 : 2;
      for (int c = 0; c < nChannels; ++c) {
        for (int i = 0; i < kFrames; ++i) block.inputs[c][i] = 1.2 * std::sin(0.2 * (b * kFrames + i) + c);
      }
      effect->Process(block.Inputs(), block.Outputs(), kFrames, nChannels);
      for (int c = 0; c < nChannels; ++c) {
        for (const double sample : block.outputs[c]) outputsFinite = outputsFinite && std::isfinite(sample);
      }
    }
    blocksDone.store(true);
  });

  std::thread params([&] {
    start.arrive_and_wait();
    for (; !blocksDone.load() || paramRounds < kMinParamRounds; ++paramRounds) {
      for (int paramIdx = 0; paramIdx < kParamCount; ++paramIdx) {
        if ((paramRounds + paramIdx) % 2 == 0) {
          effect->MoveParamInEditor(paramIdx, Sweep(paramRounds, paramIdx));
        } else {
          effect->AutomateParam(paramIdx, Sweep(paramRounds, paramIdx), -1);
        }
      }
    }
  });

  std::thread editor([&] {
    test::OpenRecordedEditor(*effect);  // the page lives on this thread; the others' scripts queue for it
    start.arrive_and_wait();
    for (; !blocksDone.load() || editorTicks < kMinEditorTicks; ++editorTicks) {
      mLoop.AdvanceBy(IPlugAPIBase::kIdlePeriod);
      if (editorTicks % kTicksPerStateRoundTrip == 0) {
        const StateChunk state = effect->SaveState();
        restoresRead = restoresRead && effect->RestoreState(state) == state.Size();
      }
    }
  });

  audio.join();
  params.join();
  editor.join();

  EXPECT_TRUE(outputsFinite);
  EXPECT_TRUE(restoresRead);
  EXPECT_FALSE(effect->HostParamChanges().empty());
}

}  // namespace
}  // namespace qt
