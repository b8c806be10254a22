#include "tests/vst3/Vst3BundleFixture.h"
#include "tools/host/MemoryStream.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace qt::host {
namespace {

using namespace Steinberg;

// Oversampling "None": the signal path is sample for sample, with no filter delay.
void SetNoOversampling(ParameterChanges& changes) { changes.Add(kOversampling, 0, 0.0); }

TEST_F(Vst3BundleTest, AcceptsMonoAndStereoOnly) {
  auto instance = NewInstance();
  struct Case {
    Vst::SpeakerArrangement in;
    Vst::SpeakerArrangement out;
    bool accepted;
  };
  const Case cases[] = {{Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono, true},
                        {Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, true},
                        {Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo, false},
                        {Vst::SpeakerArr::k51, Vst::SpeakerArr::k51, false}};
  for (Case c : cases) {
    EXPECT_EQ(instance->Processor()->setBusArrangements(&c.in, 1, &c.out, 1) == kResultTrue, c.accepted)
        << c.in << " -> " << c.out;
  }
}

TEST_F(Vst3BundleTest, InitialisationAppliesTheDefaults) {
  // Before the announcement the clipper starts with a 6 dB knee below +1 dB; with the defaults
  // (0 dB ceilings, hard knee) a peak of 0.9 passes untouched but for the 1e-10 offset.
  auto instance = NewPreparedInstance(2);
  ParameterChanges changes;
  SetNoOversampling(changes);
  Planar in(2, 256, 0.9);
  Planar out(2, 256);
  ASSERT_EQ(instance->Process(in.Pointers(), out.Pointers(), 256, &changes, nullptr), kResultOk);
  for (int c = 0; c < 2; ++c) {
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(out.samples[c][i], in.samples[c][i] - 1e-10) << c << " " << i;
  }
}

TEST_F(Vst3BundleTest, ProcessesBothSampleSizesWithoutTouchingTheHostsInput) {
  for (int channels : {1, 2}) {
    auto instance = NewPreparedInstance(channels);
    Planar in(channels, 300, 1.5);
    const auto original = in.samples;
    Planar out(channels, 300);
    ASSERT_EQ(instance->Process(in.Pointers(), out.Pointers(), 300, nullptr, nullptr), kResultOk);
    EXPECT_EQ(in.samples, original);
    for (const auto& channel : out.samples) {
      double peak = 0;
      for (double s : channel) peak = std::max(peak, std::fabs(s));
      EXPECT_GT(peak, 0.5);
      EXPECT_LT(peak, 1.2);  // clipped near 0 dBFS
    }
  }

  auto instance = NewInstance();
  ASSERT_TRUE(instance->Prepare(48000.0, kMaxBlock, 2, Vst::kSample32));
  std::vector<std::vector<float>> in(2, std::vector<float>(kMaxBlock, 0.25f));
  std::vector<std::vector<float>> out(2, std::vector<float>(kMaxBlock));
  float* inPtrs[] = {in[0].data(), in[1].data()};
  float* outPtrs[] = {out[0].data(), out[1].data()};
  ParameterChanges changes;
  SetNoOversampling(changes);
  ASSERT_EQ(instance->Process(inPtrs, outPtrs, kMaxBlock, &changes, nullptr), kResultOk);
  EXPECT_NEAR(out[1][kMaxBlock - 1], 0.25f, 1e-6);
}

TEST_F(Vst3BundleTest, EmptyCallsAndVariableBlocksAreSafe) {
  auto instance = NewPreparedInstance(2);
  ParameterChanges changes;
  changes.Add(kInput, 0, 0.75);
  // Flushes: no samples, with and without changes, and with no buffers at all.
  Vst::ProcessData flush;
  flush.numSamples = 0;
  EXPECT_EQ(instance->Processor()->process(flush), kResultOk);
  flush.inputParameterChanges = &changes;
  EXPECT_EQ(instance->Processor()->process(flush), kResultOk);
  EXPECT_DOUBLE_EQ(instance->Controller()->getParamNormalized(kInput), 0.75);

  Planar in(2, kMaxBlock, 0.5);
  Planar out(2, kMaxBlock);
  for (int frames : {1, 7, 64, 511, kMaxBlock, 3, kMaxBlock}) {
    ASSERT_EQ(instance->Process(in.Pointers(), out.Pointers(), frames, nullptr, nullptr), kResultOk) << frames;
  }
  // A host that passes more than it announced still gets every frame processed, never an overrun.
  Planar bigIn(2, 3 * kMaxBlock + 5, 0.5);
  Planar bigOut(2, 3 * kMaxBlock + 5);
  ASSERT_EQ(instance->Process(bigIn.Pointers(), bigOut.Pointers(), 3 * kMaxBlock + 5, nullptr, nullptr), kResultOk);
  EXPECT_NE(bigOut.samples[0].back(), 0.0);
}

TEST_F(Vst3BundleTest, ProcessRunsOnAnotherThreadAndSilenceIsNotClaimed) {
  auto instance = NewPreparedInstance(2);
  Planar in(2, 128);
  Planar out(2, 128, 1.0);
  std::thread audio([&] {
    Vst::AudioBusBuffers inBus{};
    Vst::AudioBusBuffers outBus{};
    inBus.numChannels = outBus.numChannels = 2;
    inBus.silenceFlags = 3;
    outBus.silenceFlags = 3;
    inBus.channelBuffers64 = in.Pointers();
    outBus.channelBuffers64 = out.Pointers();
    Vst::ProcessData data;
    data.symbolicSampleSize = Vst::kSample64;
    data.numSamples = 128;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    EXPECT_EQ(instance->Processor()->process(data), kResultOk);
    // Silence leaves as the clipper's tiny offset, so the output is not flagged silent.
    EXPECT_EQ(outBus.silenceFlags, 0u);
  });
  audio.join();
  EXPECT_NE(out.samples[0][100], 1.0);
}

TEST_F(Vst3BundleTest, AutomationAppliesTheLastPointAndReportsFollowers) {
  auto instance = NewPreparedInstance(2);
  ParameterChanges changes;
  changes.Add(kPositiveCeiling, 0, 0.9);
  changes.Add(kPositiveCeiling, 100, 0.2);
  changes.Add(kPositiveCeiling, 200, 0.5);
  changes.Add(kInput, 10, 0.25);
  ParameterChanges reported;
  Planar block(2, kMaxBlock, 0.5);
  ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), kMaxBlock, &changes, &reported), kResultOk);

  EXPECT_DOUBLE_EQ(instance->Controller()->getParamNormalized(kPositiveCeiling), 0.5);
  // "Link ceiling" and "Link I/O" are on by default: the followers come back with the block.
  Vst::ParamValue value = 0;
  ASSERT_TRUE(reported.LastValue(kNegativeCeiling, value));
  EXPECT_DOUBLE_EQ(value, 0.5);
  ASSERT_TRUE(reported.LastValue(kInput + 1, value));
  EXPECT_NEAR(value, 0.75, 1e-12);  // output = -input
  EXPECT_TRUE(instance->Handler().Edits().empty());
}

TEST_F(Vst3BundleTest, HostBypassDelaysTheInputByTheLatency) {
  auto instance = NewPreparedInstance(2);
  const int latency = static_cast<int>(instance->Processor()->getLatencySamples());
  ASSERT_EQ(latency, 5);  // "Auto" at 48 kHz
  ParameterChanges changes;
  changes.Add(kHostBypass, 0, 1.0);
  Planar in(2, 200);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 200; ++i) in.samples[c][i] = 3.0 + i + c;
  }
  Planar out(2, 200);
  ASSERT_EQ(instance->Process(in.Pointers(), out.Pointers(), 200, &changes, nullptr), kResultOk);
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 200; ++i) ASSERT_EQ(out.samples[c][i], i < latency ? 0.0 : in.samples[c][i - latency]);
  }
}

// The restart requests the handler has received, waiting up to ten seconds for the count-th one.
std::vector<ComponentHandler::Restart> AwaitRestarts(PluginInstance& instance, std::size_t count = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (instance.Handler().Restarts().size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return instance.Handler().Restarts();
}

// Waits until the editor thread has run the task of every notice raised so far, whichever instance
// of the bundle raised it. The thread takes all raised notices at one look and runs tasks in order:
// once a witness's latency change, made after another of its own was told, is told too, whatever
// was raised before the first change has run. False when the witness was not told.
bool AwaitRaisedNoticesHandled(PluginInstance& witness) {
  Planar block(2, 64);
  for (const double oversampling : {0.0, 0.25}) {  // "None", then "Good (16x)": 0, then 5 samples
    const std::size_t told = witness.Handler().Restarts().size();
    ParameterChanges changes;
    changes.Add(kOversampling, 0, oversampling);
    if (witness.Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr) != kResultOk) return false;
    if (AwaitRestarts(witness, told + 1).size() != told + 1) return false;
    witness.Processor()->getLatencySamples();  // the host reads it: the next change is news again
  }
  return true;
}

// A host on its UI thread (the test thread) that reads the latency whenever it is asked to, as
// hosts do: it hears of a new latency on that thread, at the call that changed the mode, and not
// again when a block reconfigures processing for it; restoring a state tells it nothing until the
// controller's side of the restore.
TEST_F(Vst3BundleTest, AModeTheHostChangesIsToldOnItsOwnThreadAndOnce) {
  auto instance = NewPreparedInstance(2);
  auto witness = NewPreparedInstance(2);
  EXPECT_EQ(instance->Latency(), 5);  // "Auto" at 48 kHz: 16x and 2x, asked after activation
  std::vector<uint32> read;
  instance->Handler().SetRestartHook([&] { read.push_back(instance->Processor()->getLatencySamples()); });
  const auto restartsHere = [&] {
    const auto restarts = instance->Handler().Restarts();
    return std::count_if(restarts.begin(), restarts.end(), [](const ComponentHandler::Restart& restart) {
      return restart.flags == Vst::kLatencyChanged && restart.thread == std::this_thread::get_id();
    });
  };

  instance->Controller()->setParamNormalized(kOversampling, 0.0);  // "None"
  EXPECT_EQ(restartsHere(), 1);
  EXPECT_EQ(read, std::vector<uint32>{0});
  instance->Controller()->setParamNormalized(kDelta, 1.0);  // another parameter: nothing to tell
  ParameterChanges changes;
  SetNoOversampling(changes);
  Planar block(2, 64);
  ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr), kResultOk);
  ASSERT_TRUE(AwaitRaisedNoticesHandled(*witness));
  EXPECT_EQ(instance->Handler().Restarts().size(), 1u);

  auto source = NewInstance();
  source->Controller()->setParamNormalized(kOversampling, 0.25);  // "Good (16x)"
  MemoryStream forComponent(source->SaveState());
  ASSERT_EQ(instance->Component()->setState(&forComponent), kResultOk);
  EXPECT_EQ(instance->Handler().Restarts().size(), 1u);
  MemoryStream forController(source->SaveState());
  ASSERT_EQ(instance->Controller()->setComponentState(&forController), kResultOk);
  EXPECT_EQ(restartsHere(), 2);
  EXPECT_EQ(read, (std::vector<uint32>{0, 5}));
  instance->Handler().SetRestartHook({});
}

TEST_F(Vst3BundleTest, ALatencyChangeOnlyABlockMadeReachesTheHostOutsideProcess) {
  auto instance = NewPreparedInstance(2);
  EXPECT_EQ(instance->Latency(), 5);

  // "None" takes effect inside the next block, on the audio thread.
  ParameterChanges changes;
  SetNoOversampling(changes);
  Planar block(2, 64);
  const std::thread::id audioThread = std::this_thread::get_id();
  ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr), kResultOk);

  const auto restarts = AwaitRestarts(*instance);
  ASSERT_FALSE(restarts.empty());
  EXPECT_EQ(restarts.front().flags, Vst::kLatencyChanged);
  EXPECT_NE(restarts.front().thread, audioThread);
  EXPECT_EQ(instance->Processor()->getLatencySamples(), 0u);
}

// Once the host began terminating the instance our threads leave it alone: a change the last block
// found is told no more, the host being about to let the instance go.
TEST_F(Vst3BundleTest, NoLatencyChangeReachesTheHostFromOurThreadsOnceItTerminates) {
  auto instance = NewPreparedInstance(2);
  auto witness = NewPreparedInstance(2);
  ParameterChanges changes;
  changes.Add(kOversampling, 0, 0.0);
  Planar block(2, 64);
  ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr), kResultOk);
  instance->Component()->setActive(false);
  instance->Component()->terminate();
  ASSERT_TRUE(AwaitRaisedNoticesHandled(*witness));
  EXPECT_TRUE(instance->Handler().Restarts().empty());
}

}  // namespace
}  // namespace qt::host
