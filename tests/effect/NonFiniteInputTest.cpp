#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

#include "EffectFixture.h"

namespace qt {
namespace {

constexpr int kFrames = 64;  // the block size CreateRunning prepares
constexpr int kBadBlock = 3;
constexpr int kBlocks = 7;
constexpr int kPositions[] = {0, kFrames / 2, kFrames - 1};
constexpr OversamplingMode kEveryMode[] = {kOversamplingNone, kOversamplingGood, kOversamplingOptimal,
                                           kOversamplingInsane, kOversamplingAuto};
const double kNonFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
// Finite, but far beyond any signal: the filters' states grow beyond what they hold of audio, or overflow.
const double kHuge[] = {std::numeric_limits<double>::max(), -1e200};

using Channels = std::vector<std::vector<double>>;

// Block b of a stereo signal loud enough to be clipped, each channel its own.
Channels Input(int block) {
  Channels channels(2, std::vector<double>(kFrames));
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kFrames; ++i) {
      const double t = block * kFrames + i;
      channels[c][i] = 1.3 * std::sin(2.0 * std::numbers::pi * t / (37.0 + 11.0 * c));
    }
  }
  return channels;
}

bool AllFinite(const Channels& channels) {
  for (const auto& channel : channels) {
    for (const double sample : channel) {
      if (!std::isfinite(sample)) return false;
    }
  }
  return true;
}

class NonFiniteInputTest : public EffectTest {
 protected:
  std::unique_ptr<QuorvaTrelix> Prepared(int mode) {
    auto effect = CreateRunning();
    Set(*effect, kOversampling, mode);
    return effect;
  }

  static void Set(QuorvaTrelix& effect, int paramIdx, double value) {
    StoreParamValue(effect.ParamAt(paramIdx), value);
    effect.ApplyParamChange(paramIdx, kSourceHost, -1);
  }

  // One stereo block through the framework's processing entry, as a host hands it.
  static Channels Run(QuorvaTrelix& effect, Channels inputs) {
    AudioBlock block(2, kFrames);
    block.inputs = std::move(inputs);
    for (int c = 0; c < 2; ++c) block.inputPointers[c] = block.inputs[c].data();
    effect.Process(block.Inputs(), block.Outputs(), kFrames, 2);
    return block.outputs;
  }
};

// The bad sample reaches channel 0 only. From the next block on, channel 0 is what an instance whose
// filters start from silence at that boundary gives, and channel 1 never notices.
TEST_F(NonFiniteInputTest, ABadSampleAffectsOnlyTheBlockItArrivesIn) {
  std::vector<double> badValues(std::begin(kNonFinite), std::end(kNonFinite));
  badValues.insert(badValues.end(), std::begin(kHuge), std::end(kHuge));
  for (const OversamplingMode mode : kEveryMode) {
    for (const double bad : badValues) {
      for (const int position : kPositions) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << bad << " at " << position);
        auto hit = Prepared(mode);
        auto clean = Prepared(mode);
        auto cleared = Prepared(mode);  // starts at the block after the bad one
        for (int b = 0; b < kBlocks; ++b) {
          Channels input = Input(b);
          const Channels untouched = Run(*clean, input);
          const Channels restarted = b > kBadBlock ? Run(*cleared, input) : Channels{};
          if (b == kBadBlock) input[0][position] = bad;
          const Channels output = Run(*hit, input);
          EXPECT_EQ(output[1], untouched[1]) << "block " << b;
          if (b > kBadBlock) {
            EXPECT_TRUE(AllFinite(output)) << "block " << b;
            EXPECT_EQ(output[0], restarted[0]) << "block " << b;
          }
        }
      }
    }
  }
}

// Bypassed (the effect's switch or the host's), the output is the input delayed by the latency: the
// block after the bad one carries the end of it with the bad sample silent, and leaving bypass
// afterwards continues from filters that no longer hold it.
TEST_F(NonFiniteInputTest, BypassNeitherCarriesABadSampleOnNorBringsItBack) {
  for (const OversamplingMode mode : {kOversamplingGood, kOversamplingInsane}) {
    for (const bool hostBypass : {false, true}) {
      for (const double bad : kNonFinite) {
        for (const int position : kPositions) {
          SCOPED_TRACE(testing::Message() << "mode " << mode << (hostBypass ? ", host bypass, " : ", Bypass, ")
                                          << bad << " at " << position);
          auto hit = Prepared(mode);
          auto silenced = Prepared(mode);  // gets silence in place of the bad sample
          for (auto* effect : {hit.get(), silenced.get()}) {
            if (hostBypass) {
              effect->SetHostBypass(true);
            } else {
              Set(*effect, kBypass, 1.0);
            }
          }
          for (int b = 0; b <= kBadBlock + 1; ++b) {
            Channels input = Input(b);
            if (b == kBadBlock) input[0][position] = 0.0;
            const Channels expected = Run(*silenced, input);
            if (b == kBadBlock) input[0][position] = bad;
            const Channels output = Run(*hit, input);
            if (b > kBadBlock) {
              EXPECT_TRUE(AllFinite(output));
              EXPECT_EQ(output, expected);
            }
          }
          hit->SetHostBypass(false);
          Set(*hit, kBypass, 0.0);
          EXPECT_TRUE(AllFinite(Run(*hit, Input(kBadBlock + 2))));
        }
      }
    }
  }
}

}  // namespace
}  // namespace qt
