// The effect at version 1.0.0, as the AAX library carries it, on the in-process base: what differs
// from 1.0.1 and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editor/EditorTags.h"
#include "effect/VersionProfile.h"
#include "platform/framework/Base64.h"

namespace qt {
namespace {

static_assert(kVersionProfile.versionCode == 0x00010000, "this program tests the 1.0.0 effect");

constexpr double kUntouched = 7.0;

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

class Version100Test : public EditorTest {
 protected:
  // One stereo block of the given length (the buffers hold 64 frames), outputs pre-filled.
  AudioBlock Run(int nFrames, double amplitude) {
    AudioBlock block(2, 64, amplitude);
    for (auto& channel : block.outputs) channel.assign(64, kUntouched);
    mEffect->Process(block.Inputs(), block.Outputs(), nFrames, 2);
    return block;
  }
};

// An empty block still runs a pending reconfiguration and passes the clippers over no samples,
// which sets their minimum gains back to 1; it writes no output and leaves the peaks alone.
TEST_F(Version100Test, EmptyBlocksReconfigureAndResetTheMinimumGains) {
  for (const int nFrames : {0, -4}) {
    SCOPED_TRACE(nFrames);
    Run(64, 4.0);
    ASSERT_LT(mInspect.Clipper(0).GetMinimumGain(), 0.5);
    const double peak = mInspect.InputPeak(0);
    Set(kOversampling, nFrames == 0 ? 0.0 : 4.0);  // "None", then back to "Auto"
    mEffect->ClearRecords();

    const AudioBlock block = Run(nFrames, 0.5);
    EXPECT_FALSE(mInspect.OversamplingChanged());
    EXPECT_EQ(mEffect->LatencyReports().size(), 1u) << "reconfigured at once";
    EXPECT_EQ(mInspect.Clipper(0).GetMinimumGain(), 1.0);
    EXPECT_EQ(mInspect.Clipper(1).GetMinimumGain(), 1.0);
    EXPECT_EQ(block.outputs[0], std::vector<double>(64, kUntouched));
    EXPECT_EQ(mInspect.InputPeak(0), peak);
  }
}

TEST_F(Version100Test, BypassedOrWithoutInputAnEmptyBlockLeavesTheClippersAlone) {
  Run(64, 4.0);
  const double minimumGain = mInspect.Clipper(0).GetMinimumGain();
  Set(kBypass, 1.0);
  Set(kOversampling, 0.0);
  Run(0, 0.5);
  EXPECT_FALSE(mInspect.OversamplingChanged()) << "the reconfiguration still runs";
  EXPECT_EQ(mInspect.Clipper(0).GetMinimumGain(), minimumGain);

  Set(kBypass, 0.0);
  Set(kOversampling, 4.0);
  AudioBlock block(2, 64, 0.5);
  mEffect->Process(block.Inputs(), block.Outputs(), 0, 0);
  EXPECT_TRUE(mInspect.OversamplingChanged()) << "no channel: nothing at all";
  EXPECT_EQ(mInspect.Clipper(0).GetMinimumGain(), minimumGain);
}

// Nothing announces the parameters: the constructor's clippers (ceilings +1 dB and -1 dB, 6 dB
// knees) stay until a value arrives, although the defaults are 0 dB ceilings and 0 dB knees.
TEST_F(Version100Test, TheStartingStateStaysUntilTheHostSetsValues) {
  auto effect = Create();
  effect->Initialize();
  effect->Reset(48000.0, 64);
  const QuorvaTrelixInspector inspect(*effect);
  EXPECT_NEAR(4.0 * inspect.Clipper(0).ComputeGain(4.0), DbToGain(1.0), 0.005);
  EXPECT_NEAR(4.0 * inspect.Clipper(0).ComputeGain(-4.0), DbToGain(-1.0), 0.005);
  EXPECT_TRUE(effect->HostParamChanges().empty());
  effect->AutomateParam(kPositiveCeiling, 1.0, 0);  // 0 dB; "Link ceiling" moves the other side too
  EXPECT_NEAR(4.0 * inspect.Clipper(0).ComputeGain(4.0), 1.0, 0.005);
  EXPECT_NEAR(4.0 * inspect.Clipper(0).ComputeGain(-4.0), 1.0, 0.005);
}

TEST_F(Version100Test, VersionWordTextsLimitsAndPageAreThoseOf100) {
  const PluginConfig& config = mEffect->Config();
  EXPECT_EQ(config.versionCode, 0x00010000);
  EXPECT_EQ(
      std::vector<int>({config.minEditorWidth, config.maxEditorWidth, config.minEditorHeight, config.maxEditorHeight}),
      std::vector<int>({540, 2160, 360, 1440}));
  EXPECT_EQ(mEffect->EditorWidth(), 1080);
  EXPECT_EQ(mEffect->EditorHeight(), 720);

  const StateChunk state = mEffect->SaveState();
  const std::string text(reinterpret_cast<const char*>(state.Data()) + 4, static_cast<std::size_t>(state.Size() - 4));
  EXPECT_NE(text.find(R"("version":"1.0.0")"), std::string::npos) << text;

  RecordingWebView& page = Open();
  const EditorPageData& page100 = kEditorPage100;
  const std::string loaded = page.Commands().at(2).text;
  std::vector<std::uint8_t> decoded(page100.decodeBufferSize);
  Base64Decode(std::string_view(page100.base64, page100.base64Length), decoded.data(), decoded.size());
  EXPECT_EQ(loaded, std::string(reinterpret_cast<const char*>(decoded.data())));
  bool sawInfo = false;
  for (const PageCall& call : TakeCalls()) {
    if (call.name != "SAMFD" || call.IntArg(0) != kMsgTagPlugInfo) continue;
    sawInfo = true;
    EXPECT_NE(call.Payload().find(R"("buildDate":"Mar 20 2024")"), std::string::npos) << call.Payload();
    EXPECT_NE(call.Payload().find(R"("version":"1.0.0")"), std::string::npos) << call.Payload();
  }
  EXPECT_TRUE(sawInfo);
}

}  // namespace
}  // namespace qt
