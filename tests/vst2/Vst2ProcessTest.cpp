#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/EditorLoop.h"
#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

using namespace vst2;

// "None": the signal path is sample for sample, with no filter delay.
constexpr float kNoOversampling = 0.0f;

TEST_F(Vst2LibraryTest, OpeningAppliesTheDefaultsAndAsksWhoTheHostIs) {
  // Before the announcement the clipper starts with a 6 dB knee below +1 dB; with the defaults
  // (0 dB ceilings, hard knee) a peak of 0.9 passes untouched but for the 1e-10 offset.
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "opened" : "never opened");
    auto instance = NewInstance();
    instance->ClearHostCalls();
    if (open) instance->Open();
    EXPECT_EQ(instance->HostCalls(kHostGetProductString).size(), open ? 1u : 0u);
    ASSERT_TRUE(instance->Prepare(48000.0, kMaxBlock, 2));
    instance->SetParameter(kOversampling, kNoOversampling);
    Planar in(2, 256, 0.9);
    Planar out(2, 256);
    instance->Process(in.Pointers(), out.Pointers(), 256);
    bool untouched = true;
    for (int c = 0; c < 2; ++c) {
      for (std::size_t i = 0; i < 256; ++i) untouched = untouched && out.samples[c][i] == in.samples[c][i] - 1e-10;
    }
    EXPECT_EQ(untouched, open);
  }
}

// The host's product name decides its host code: the one host that stops processing effects
// without a tail is given an endless one by the reset.
TEST_F(Vst2LibraryTest, TheHostsProductNameIsLookedUpOnOpening) {
  struct Case {
    const char* product;
    std::intptr_t tail;
  };
  for (const Case c : {Case{"Logic Pro X", 0xFFFFFF}, Case{"qtrelix-host", 0}}) {
    auto instance = NewInstance();
    instance->SetProductName(c.product);
    instance->Open();
    ASSERT_TRUE(instance->Prepare(48000.0, kMaxBlock, 2));
    EXPECT_EQ(instance->Dispatch(kOpGetTailSize), c.tail) << c.product;
  }
}

// The defaults the announcement on opening applies move the three link followers: the host hears
// their values as plain automate calls, and records no edit of the user's on creating an instance.
TEST_F(Vst2LibraryTest, OpeningReportsTheLinkFollowersAsPlainValues) {
  auto instance = NewInstance();
  instance->ClearHostCalls();
  instance->Open();
  std::vector<std::int32_t> told;
  for (const auto& call : instance->HostCalls()) {
    if (call.opcode == kHostGetProductString) continue;
    EXPECT_EQ(call.opcode, kHostAutomate) << "parameter " << call.index;
    EXPECT_EQ(call.opt, instance->GetParameter(call.index)) << "parameter " << call.index;
    told.push_back(call.index);
  }
  std::sort(told.begin(), told.end());
  told.erase(std::unique(told.begin(), told.end()), told.end());
  EXPECT_EQ(told, (std::vector<std::int32_t>{1, 4, 7}));
}

// The library, driven through its record in either precision, gives the same samples as the effect
// built in-process and driven directly: the wrapper adds nothing to the audio path.
TEST_F(Vst2LibraryTest, BothPrecisionsMatchTheInProcessEffect) {
  constexpr double kRate = 48000.0;
  constexpr int kBlock = 256;
  // Knee width, ceiling, input gain, "Good (16x)": an audible amount of clipping through filters.
  const std::pair<int, float> settings[] = {{0, 0.2f}, {3, 0.8f}, {6, 0.7f}, {11, 0.25f}};

  for (const bool doublePrecision : {true, false}) {
    SCOPED_TRACE(doublePrecision ? "double" : "float");
    auto library = NewPreparedInstance(2, kRate);
    for (const auto& [index, value] : settings) library->SetParameter(index, value);

    EditorLoop loop;
    std::unique_ptr<QuorvaTrelix> effect(CreatePluginInstance(InstanceInfo{&loop}));
    effect->Initialize();
    effect->Reset(kRate, kMaxBlock);
    for (const auto& [index, value] : settings) effect->AutomateParam(index, value, 0);

    for (int block = 0; block < 8; ++block) {
      Planar in(2, kBlock);
      for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kBlock; ++i) {
          // Values a float holds exactly, so both precisions start from the same samples.
          const double x = 0.9 * std::sin(0.021 * (block * kBlock + i) + c) + 0.3 * std::sin(0.37 * i);
          in.samples[c][i] = static_cast<float>(x);
        }
      }
      Planar direct = in;
      Planar viaEffect(2, kBlock);
      effect->Process(direct.Pointers(), viaEffect.Pointers(), kBlock, 2);

      if (doublePrecision) {
        Planar viaLibrary(2, kBlock);
        library->Process(in.Pointers(), viaLibrary.Pointers(), kBlock);
        ASSERT_EQ(viaLibrary.samples, viaEffect.samples) << "block " << block;
      } else {
        test::PlanarAudio<float> in32(2, kBlock);
        test::PlanarAudio<float> out32(2, kBlock);
        for (int c = 0; c < 2; ++c) in32.samples[c].assign(in.samples[c].begin(), in.samples[c].end());
        library->Process(in32.Pointers(), out32.Pointers(), kBlock);
        for (int c = 0; c < 2; ++c) {
          for (int i = 0; i < kBlock; ++i) {
            ASSERT_EQ(out32.samples[c][i], static_cast<float>(viaEffect.samples[c][i])) << "block " << block;
          }
        }
      }
    }
  }
}

// What the host compensates must be what the signal does: the initial delay the host reads is the
// delay of the impulse response's first moment, in whole samples.
TEST_F(Vst2LibraryTest, TheInitialDelayIsTheImpulseResponsesDelay) {
  for (const float mode : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    SCOPED_TRACE(mode);
    std::unique_ptr<Vst2Instance> instances[2];
    for (auto& instance : instances) {
      instance = NewOpenInstance();
      instance->SetParameter(kOversampling, mode);
      ASSERT_TRUE(instance->Prepare(48000.0, kMaxBlock, 1));
    }
    const auto render = [](Vst2Instance& instance, double first) {
      std::vector<double> output;
      for (int block = 0; block < 4; ++block) {
        Planar in(2, kMaxBlock);
        in.samples[0][0] = block == 0 ? first : 0.0;
        Planar out(2, kMaxBlock);
        instance.Process(in.Pointers(), out.Pointers(), kMaxBlock);
        output.insert(output.end(), out.samples[0].begin(), out.samples[0].end());
      }
      return output;
    };
    const std::vector<double> base = render(*instances[0], 0.0);  // the clipper's tiny offset
    const std::vector<double> response = render(*instances[1], 1e-3);
    double sum = 0.0;
    double moment = 0.0;
    for (std::size_t n = 0; n < response.size(); ++n) {
      sum += response[n] - base[n];
      moment += static_cast<double>(n) * (response[n] - base[n]);
    }
    ASSERT_NEAR(sum, 1e-3, 1e-7);
    EXPECT_EQ(instances[1]->Record().initialDelay, std::lround(moment / sum));
  }
}

TEST_F(Vst2LibraryTest, MonoAndStereoProcessWithoutTouchingTheHostsInput) {
  for (const int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    auto instance = NewPreparedInstance(channels);
    // The record always has two inputs and two outputs; mono uses the first of each.
    Planar in(2, 300, 1.5);
    const auto original = in.samples;
    Planar out(2, 300, 0.25);
    instance->Process(in.Pointers(), out.Pointers(), 300);
    EXPECT_EQ(in.samples, original);
    for (int c = 0; c < 2; ++c) {
      double peak = 0;
      for (double s : out.samples[c]) peak = std::max(peak, std::fabs(s));
      if (c < channels) {
        EXPECT_GT(peak, 0.5);
        EXPECT_LT(peak, 1.2);  // clipped near 0 dBFS
      } else {
        EXPECT_EQ(peak, 0.0);  // an output without its input gets silence
      }
    }
  }
}

TEST_F(Vst2LibraryTest, AcceptsTheSameChannelCountOfOneOrTwoOnBothSides) {
  auto instance = NewOpenInstance();
  struct Case {
    int in;
    int out;
    bool accepted;
  };
  for (const Case c : {Case{1, 1, true}, Case{2, 2, true}, Case{1, 2, false}, Case{6, 6, false}, Case{0, 0, false}}) {
    SpeakerArrangementHead in{.type = 0, .numChannels = c.in};
    SpeakerArrangementHead out{.type = 0, .numChannels = c.out};
    EXPECT_EQ(instance->Dispatch(kOpSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&in), &out), c.accepted)
        << c.in << " -> " << c.out;
  }
  EXPECT_EQ(instance->Dispatch(kOpSetSpeakerArrangement), 0);  // no arrangements at all
}

TEST_F(Vst2LibraryTest, HostBypassDelaysTheInputByTheLatency) {
  auto instance = NewPreparedInstance(2);
  const int latency = instance->Record().initialDelay;
  ASSERT_EQ(latency, 5);  // "Auto" at 48 kHz
  ASSERT_EQ(instance->Dispatch(kOpSetBypass, 0, 1), 1);
  Planar in(2, 200);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 200; ++i) in.samples[c][i] = 3.0 + i + c;
  }
  Planar out(2, 200);
  instance->Process(in.Pointers(), out.Pointers(), 200);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 200; ++i) ASSERT_EQ(out.samples[c][i], i < latency ? 0.0 : in.samples[c][i - latency]);
  }
}

TEST_F(Vst2LibraryTest, OddCallsAndBlockSizesAreSafe) {
  auto instance = NewPreparedInstance(2);
  Planar in(2, 3 * kMaxBlock + 5, 0.5);
  Planar out(2, 3 * kMaxBlock + 5);
  instance->Process(in.Pointers(), out.Pointers(), 0);
  instance->Process(in.Pointers(), out.Pointers(), -3);
  instance->Process(static_cast<double**>(nullptr), out.Pointers(), 64);
  instance->Process(in.Pointers(), static_cast<double**>(nullptr), 64);
  for (int frames : {1, 7, 64, 511, kMaxBlock, 3}) instance->Process(in.Pointers(), out.Pointers(), frames);
  // A host that passes more than it announced still gets every frame processed, never an overrun.
  instance->Process(in.Pointers(), out.Pointers(), 3 * kMaxBlock + 5);
  EXPECT_NE(out.samples[0].back(), 0.0);
  // Switched off and on again between blocks, as hosts do.
  instance->Stop();
  ASSERT_TRUE(instance->Prepare(44100.0, 256, 2));
  instance->Process(in.Pointers(), out.Pointers(), 256);
  EXPECT_TRUE(std::isfinite(out.samples[1][255]));
}

}  // namespace
}  // namespace qt::host
