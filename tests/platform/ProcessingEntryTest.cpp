/*
 * Drives a plug-in's processing entry with host buffers and checks what the framework does around
 * the plug-in's own block. It copies the input, so the host's buffers stay untouched, and splits
 * long host blocks into the prepared size. It converts single-precision buffers and silences
 * outputs that have no input. It flushes subnormals only while the callback runs, and in host
 * bypass it passes the input through, delayed by the reported latency. EntryProbe records the
 * frames, the connected inputs and the flush state of every block, and the fixture prepares it for
 * blocks of at most 16 frames.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/framework/EditorLoop.h"
#include "platform/framework/IPlugInProcess.h"

namespace qt {
namespace {

// A plug-in whose block doubles its input, scribbles over its input copies and records what the
// framework's processing entry handed it.
class EntryProbe : public IPlugInProcess {
 public:
  // Declares one-in-one-out and two-in-two-out as the supported layouts, so the tests run with one
  // or two channels.
  explicit EntryProbe(const InstanceInfo& info) : IPlugInProcess(info, MakeConfig()) {}

  static PluginConfig MakeConfig() {
    PluginConfig config;
    config.channelIo = "1-1 2-2";
    return config;
  }

  using IPlugProcessor::ProcessHostBuffers;

  bool WriteStateChunk(StateChunk&) override { return false; }
  std::optional<StateValues> ParseStateChunk(const StateChunk&, int) const override { return std::nullopt; }

  // Writing -1 into its inputs lets a test tell whether the framework handed it the host's own
  // buffers or copies of them.
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    blockFrames.push_back(nFrames);
    connected.push_back(CountConnectedInputs());
    // 1e-310 is below the smallest normal double, so halving it gives 0.0 only while flush-to-zero
    // is on. volatile keeps the product from being worked out at compile time.
    volatile double subnormal = 1e-310;
    subnormalsFlushed = subnormal * 0.5 == 0.0;
    for (int c = 0; c < CountConnectedInputs(); ++c) {
      for (int i = 0; i < nFrames; ++i) {
        outputs[c][i] = 2.0 * inputs[c][i];
        inputs[c][i] = -1.0;
      }
    }
  }

  std::vector<int> blockFrames;
  std::vector<int> connected;
  bool subnormalsFlushed = false;
};

class ProcessingEntryTest : public ::testing::Test {
 protected:
  // Prepares the probe at 48 kHz for blocks of at most 16 frames before every test.
  ProcessingEntryTest() { mProbe.Reset(48000.0, 16); }

  // Channel c of frame i holds 100 c + i + 1.
  static std::vector<std::vector<double>> Ramps(int channels, int frames) {
    std::vector<std::vector<double>> ramps(static_cast<std::size_t>(channels), std::vector<double>(static_cast<std::size_t>(frames)));
    for (int c = 0; c < channels; ++c) std::iota(ramps[c].begin(), ramps[c].end(), 100.0 * c + 1.0);
    return ramps;
  }

  // The pointers stay valid only as long as the vectors are not resized.
  static std::vector<double*> Pointers(std::vector<std::vector<double>>& channels) {
    std::vector<double*> pointers;
    for (auto& channel : channels) pointers.push_back(channel.data());
    return pointers;
  }

  EditorLoop mLoop;
  // Declared after mLoop, so the loop is constructed before the probe receives a pointer to it.
  EntryProbe mProbe{InstanceInfo{&mLoop}};
};

TEST_F(ProcessingEntryTest, HostInputIsNeverWrittenAndBlocksRunInPreparedSizes) {
  auto input = Ramps(2, 40);
  const auto original = input;
  std::vector<std::vector<double>> output(2, std::vector<double>(40));
  auto in = Pointers(input);
  auto out = Pointers(output);
  mProbe.Process(in.data(), out.data(), 40, 2);

  // ProcessBlock wrote -1 over its inputs, so unchanged host input shows that the framework passed
  // copies.
  EXPECT_EQ(input, original);
  // 40 frames against a prepared size of 16 give two full blocks and a remainder of 8.
  EXPECT_EQ(mProbe.blockFrames, (std::vector<int>{16, 16, 8}));
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < 40; ++i) ASSERT_EQ(output[c][i], 2.0 * original[c][i]);
  }
}

TEST_F(ProcessingEntryTest, SinglePrecisionHostsGetTheSameProcessing) {
  std::vector<std::vector<float>> input{{0.25f, -0.5f, 1.5f}};
  std::vector<std::vector<float>> output{{9.0f, 9.0f, 9.0f}};
  const float* in[] = {input[0].data()};
  float* out[] = {output[0].data()};
  mProbe.ProcessHostBuffers(in, 1, out, 1, 3, false);
  // The float path doubles exactly like the double path: 0.25 becomes 0.5 and -0.5 becomes -1.0.
  EXPECT_EQ(output[0], (std::vector<float>{0.5f, -1.0f, 3.0f}));
  EXPECT_EQ(input[0], (std::vector<float>{0.25f, -0.5f, 1.5f}));
}

TEST_F(ProcessingEntryTest, OutputsWithoutAnInputGetSilence) {
  auto input = Ramps(1, 8);
  std::vector<std::vector<double>> output(2, std::vector<double>(8, 7.0));
  auto in = Pointers(input);
  auto out = Pointers(output);

  // With no inputs connected, the plug-in's block is never called, and both outputs are zeroed
  // over their previous 7.0.
  mProbe.ProcessHostBuffers(in.data(), 0, out.data(), 2, 8, false);
  EXPECT_EQ(output, std::vector<std::vector<double>>(2, std::vector<double>(8, 0.0)));
  EXPECT_TRUE(mProbe.blockFrames.empty());

  // One input, two outputs: the second output has nothing to carry.
  output.assign(2, std::vector<double>(8, 7.0));
  mProbe.ProcessHostBuffers(in.data(), 1, out.data(), 2, 8, false);
  EXPECT_EQ(mProbe.connected, std::vector<int>{1});
  // Channel 0's ramp reaches 8 at frame 7, which the probe doubles to 16.
  EXPECT_EQ(output[0][7], 16.0);
  EXPECT_EQ(output[1], std::vector<double>(8, 0.0));
}

TEST_F(ProcessingEntryTest, DenormalsAreFlushedForTheCallbackOnly) {
  auto input = Ramps(1, 4);
  std::vector<std::vector<double>> output(1, std::vector<double>(4));
  auto in = Pointers(input);
  auto out = Pointers(output);
  mProbe.Process(in.data(), out.data(), 4, 1);
  EXPECT_TRUE(mProbe.subnormalsFlushed);
  volatile double subnormal = 1e-310;
  EXPECT_NE(subnormal * 0.5, 0.0);  // the caller's mode is back
}

TEST_F(ProcessingEntryTest, HostBypassGivesTheInputDelayedByTheLatencyAcrossAnyBlocks) {
  mProbe.ReportLatency(3);
  mProbe.SetHostBypass(true);
  auto input = Ramps(2, 40);
  std::vector<std::vector<double>> output(2, std::vector<double>(40));
  int done = 0;
  // These block sizes sum to 40 and none exceeds 16, so each call is exactly one plug-in block,
  // and the delay must carry samples across calls both shorter and longer than the latency.
  for (const int n : {2, 5, 1, 7, 16, 9}) {
    std::vector<double*> in{input[0].data() + done, input[1].data() + done};
    std::vector<double*> out{output[0].data() + done, output[1].data() + done};
    mProbe.Process(in.data(), out.data(), n, 2);
    done += n;
  }
  ASSERT_EQ(done, 40);
  for (int c = 0; c < 2; ++c) {
    // Frame i carries input frame i - 3, and the first three frames come from the delay's initial
    // silence.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(output[c][i], i < 3 ? 0.0 : input[c][i - 3]) << c << " " << i;
  }
  // The plug-in still processed every block, so leaving bypass continues from the current signal.
  EXPECT_EQ(mProbe.blockFrames.size(), 6u);

  // Processing switched off: the carried samples are silence again.
  mProbe.StopProcessing();
  std::vector<double*> in{input[0].data()};
  std::vector<double*> out{output[0].data()};
  // Channel 0 is replayed from frame 0: its values 1, 2, 3, 4 come out as 0, 0, 0, 1 because the
  // delay starts empty.
  mProbe.Process(in.data(), out.data(), 4, 1);
  EXPECT_EQ(std::vector<double>(output[0].begin(), output[0].begin() + 4), (std::vector<double>{0.0, 0.0, 0.0, 1.0}));
}

}  // namespace
}  // namespace qt
