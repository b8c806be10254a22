#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "EffectFixture.h"
#include "effect/OversamplingChoice.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"
#include "tests/support/PageFaultCounter.h"

namespace qt {
namespace {

constexpr int kPreparedFrames = 256;
constexpr int kSmallerFrames[] = {kPreparedFrames, kPreparedFrames - 1, 64, 17, 1};
constexpr OversamplingMode kModes[] = {kOversamplingNone, kOversamplingGood, kOversamplingOptimal,
                                       kOversamplingInsane, kOversamplingAuto};
constexpr double kSampleRates[] = {44100.0, 48000.0};

struct Counts {
  long allocations;
  long locks;
  bool operator==(const Counts&) const = default;
};

Counts CountsNow() { return {test::AllocationCount(), test::LockCount()}; }

// What running f allocated and locked.
template <typename F>
Counts CountDuring(F&& f) {
  const Counts before = CountsNow();
  f();
  const Counts after = CountsNow();
  return {after.allocations - before.allocations, after.locks - before.locks};
}

void PrintTo(const Counts& counts, std::ostream* os) {
  *os << counts.allocations << " allocations, " << counts.locks << " locks";
}

constexpr Counts kNothing{0, 0};

// A loud two-tone signal that the default settings clip hard.
void Fill(AudioBlock& block, int nFrames, int blockIndex) {
  for (std::size_t c = 0; c < block.inputs.size(); ++c) {
    for (int i = 0; i < nFrames; ++i) {
      const double t = blockIndex * kPreparedFrames + i;
      block.inputs[c][i] = 1.5 * std::sin(0.05 * t + static_cast<double>(c)) + 0.4 * std::sin(0.31 * t);
    }
  }
}

bool AllFinite(const AudioBlock& block, int nChannels, int nFrames) {
  for (int c = 0; c < nChannels; ++c) {
    for (int i = 0; i < nFrames; ++i) {
      if (!std::isfinite(block.outputs[c][i])) return false;
    }
  }
  return true;
}

// The effect with host notices that only count: the in-process base records each notice in a vector
// under a mutex, which is the test host's cost and not the effect's.
class QuietHostEffect : public QuorvaTrelix {
 public:
  using QuorvaTrelix::QuorvaTrelix;

  int hostNotices = 0;

 protected:
  void InformHostOfParamChange(int, double) override { ++hostNotices; }
  void InformHostOfLatencyChange(int) override {}
};

class RealtimeSafetyTest : public EffectTest {
 protected:
  static void Set(QuorvaTrelix& effect, int paramIdx, double value) {
    StoreParamValue(effect.ParamAt(paramIdx), value);
    effect.ApplyParamChange(paramIdx, kSourceHost, -1);
  }

  // One block; the first after a change of mode or block size reconfigures, which may allocate.
  void Run(QuorvaTrelix& effect, int nChannels, int nFrames) {
    Fill(mBlock, nFrames, mBlockIndex++);
    effect.Process(mBlock.Inputs(), mBlock.Outputs(), nFrames, nChannels);
  }

  AudioBlock mBlock{2, 4 * kPreparedFrames};
  int mBlockIndex = 0;
};

// The counters see what the effect does on the audio thread when it may: the first block
// reconfigures, which sizes the buffers and reports the latency to the (recording, locking) host.
TEST_F(RealtimeSafetyTest, ReconfiguringBlockIsSeenToAllocateAndLock) {
  auto effect = Create();
  const Counts first = CountDuring([&] { Run(*effect, 2, kPreparedFrames); });
  EXPECT_GT(first.allocations, 0);
  EXPECT_GT(first.locks, 0);
}

TEST_F(RealtimeSafetyTest, ConfiguredBlocksAllocateAndLockNothingInEveryMode) {
  auto effect = CreateRunning();
  for (const double sampleRate : kSampleRates) {
    for (const OversamplingMode mode : kModes) {
      effect->Reset(sampleRate, kPreparedFrames);
      Set(*effect, kOversampling, mode);
      for (const int nChannels : {1, 2}) {
        Run(*effect, nChannels, kPreparedFrames);  // reconfigures for the new mode
        for (const bool delta : {false, true}) {
          for (const bool bypass : {false, true}) {
            Set(*effect, kDelta, delta);
            Set(*effect, kBypass, bypass);
            for (const int nFrames : kSmallerFrames) {
              SCOPED_TRACE(testing::Message() << sampleRate << " Hz, mode " << mode << ", " << nChannels
                                              << " channels, delta " << delta << ", bypass " << bypass
                                              << ", " << nFrames << " frames");
              EXPECT_EQ(CountDuring([&] { Run(*effect, nChannels, nFrames); }), kNothing);
              EXPECT_TRUE(AllFinite(mBlock, nChannels, nFrames));
            }
          }
        }
      }
    }
  }
}

TEST_F(RealtimeSafetyTest, BlockLongerThanPreparedRunsInSegmentsWithoutAllocating) {
  auto effect = CreateRunning();
  effect->Reset(48000.0, kPreparedFrames);
  for (const OversamplingMode mode : kModes) {
    SCOPED_TRACE(mode);
    Set(*effect, kOversampling, mode);
    Run(*effect, 2, kPreparedFrames);
    EXPECT_EQ(CountDuring([&] { Run(*effect, 2, 3 * kPreparedFrames + 5); }), kNothing);
    EXPECT_TRUE(AllFinite(mBlock, 2, 3 * kPreparedFrames + 5));
  }
}

// A new block size whose memory cannot be had keeps the one prepared before: processing goes on
// without allocating, and the signal as if nothing had been asked.
TEST_F(RealtimeSafetyTest, WithoutMemoryForANewBlockSizeProcessingKeepsTheSizeBefore) {
  for (const OversamplingMode mode : kModes) {
    SCOPED_TRACE(mode);
    auto effect = CreateRunning();
    auto twin = CreateRunning();
    for (auto* e : {effect.get(), twin.get()}) {
      e->Reset(48000.0, kPreparedFrames);
      Set(*e, kOversampling, mode);
    }
    AudioBlock twinBlock{2, 4 * kPreparedFrames};
    // The same block through both; what the effect's block allocated.
    const auto both = [&](int nFrames) {
      Fill(twinBlock, nFrames, mBlockIndex);
      const long allocations = test::AllocationsDuring([&] { Run(*effect, 2, nFrames); });
      twin->Process(twinBlock.Inputs(), twinBlock.Outputs(), nFrames, 2);
      for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(std::equal(twinBlock.outputs[c].begin(), twinBlock.outputs[c].begin() + nFrames,
                               mBlock.outputs[c].begin()));
      }
      return allocations;
    };
    both(kPreparedFrames);
    test::WithAllocationsFailing([&] { effect->Reset(48000.0, 8 * kPreparedFrames); });
    EXPECT_EQ(effect->BlockSize(), kPreparedFrames);
    EXPECT_EQ(both(kPreparedFrames), 0);
    EXPECT_EQ(both(3 * kPreparedFrames + 5), 0);
  }
}

// Host automation as VST 3 delivers it on the audio thread: the store rule and ApplyParamChange,
// then the block. With a link on, a leader's change moves its follower and tells the host from this
// thread too; the quiet host keeps the test base's recording of that notice out of the count.
TEST_F(RealtimeSafetyTest, AutomationAndTheBlockAfterItAllocateAndLockNothing) {
  QuietHostEffect effect(InstanceInfo{&mLoop});
  effect.Initialize();
  effect.Reset(48000.0, kPreparedFrames);
  Run(effect, 2, kPreparedFrames);

  const int gainsCeilingsAndKnees[] = {kPositiveKneeWidth, kNegativeKneeWidth, kPositiveCeiling,
                                       kNegativeCeiling,   kInput,             kOutput};
  const int links[] = {kLinkKnee, kLinkCeiling, kLinkInOut};
  for (const bool linked : {true, false}) {
    for (const int link : links) Set(effect, link, linked);
    effect.hostNotices = 0;
    for (const double normalized : {0.1, 0.73, 1.0, 0.0, 0.5}) {
      for (const int paramIdx : gainsCeilingsAndKnees) {
        SCOPED_TRACE(testing::Message() << "linked " << linked << ", parameter " << paramIdx << " at "
                                        << normalized);
        EXPECT_EQ(CountDuring([&] {
                    effect.AutomateParam(paramIdx, normalized, 17);
                    Run(effect, 2, kPreparedFrames);
                  }),
                  kNothing);
      }
    }
    if (linked) {
      // Switching a link on again copies its leader to its follower.
      for (const int link : links) {
        SCOPED_TRACE(link);
        EXPECT_EQ(CountDuring([&] { effect.AutomateParam(link, 1.0, 0); }), kNothing);
      }
      EXPECT_GT(effect.hostNotices, 0);  // the follower path did run
    } else {
      EXPECT_EQ(effect.hostNotices, 0);
    }
  }
}

// Every mode runs in memory allocated and touched when the host prepares processing: a change of mode
// by automation reconfigures on the audio thread without allocating or taking a page fault there, at
// a large block size whose buffers come straight from the kernel.
TEST_F(RealtimeSafetyTest, ModeSwitchByAutomationAllocatesAndFaultsNothing) {
  constexpr int kLargeBlock = 8192;
  constexpr OversamplingMode kSwitches[] = {kOversamplingGood, kOversamplingInsane, kOversamplingNone,
                                            kOversamplingOptimal, kOversamplingInsane, kOversamplingAuto,
                                            kOversamplingNone, kOversamplingGood};
  AudioBlock block(2, kLargeBlock, 0.5);
  const auto run = [&block](QuorvaTrelix& effect) {
    effect.Process(block.Inputs(), block.Outputs(), kLargeBlock, 2);
  };

  // Another instance runs every mode first, so that the code of every path is mapped and the
  // counts below are the second instance's data alone.
  QuietHostEffect warm(InstanceInfo{&mLoop});
  warm.Initialize();
  warm.Reset(48000.0, kLargeBlock);
  for (const OversamplingMode mode : kSwitches) {
    Set(warm, kOversampling, mode);
    run(warm);
  }

  QuietHostEffect effect(InstanceInfo{&mLoop});
  effect.Initialize();
  effect.Reset(48000.0, kLargeBlock);
  run(effect);
  for (const OversamplingMode mode : kSwitches) {
    SCOPED_TRACE(mode);
    const long faultsBefore = test::MinorFaultCount();
    const Counts counts = CountDuring([&] {
      Set(effect, kOversampling, mode);
      run(effect);
    });
    EXPECT_EQ(test::MinorFaultCount() - faultsBefore, 0);
    EXPECT_EQ(counts, kNothing);
    // The block did switch: the inner oversampler runs at the mode's rate.
    QuorvaTrelixInspector inspect(effect);
    EXPECT_EQ(QuorvaTrelixInspector::Measure(inspect.Inner(), 1).rate,
              1 << ChooseOversampling(mode, 48000).innerExponent);
  }
}

}  // namespace
}  // namespace qt
