// One instance of the AAX library driven as an AAX host drives it: no announcement of the
// parameters, the host's parameter updates, chunks and blocks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/aax/IPlugAAX.h"
#include "tests/aax/AaxInstanceFixture.h"
#include "tests/support/DamagedStates.h"

namespace qt::aax::test {
namespace {

constexpr int kOversampling = 11;
constexpr int kPositiveCeiling = 3;
constexpr int kNegativeCeiling = 4;
constexpr int kInput = 6;
constexpr int kLinkCeiling = 5;
constexpr float kUntouched = 7.0f;

struct StereoBlock {
  explicit StereoBlock(int frames, float amplitude = 0.0f)
      : in(2, std::vector<float>(static_cast<std::size_t>(frames))),
        out(2, std::vector<float>(static_cast<std::size_t>(frames), kUntouched)) {
    for (auto& channel : in) {
      for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = amplitude * static_cast<float>(std::sin(0.05 * i));
    }
  }
  void Render(AAX_IEffectParameters& effect, int frames) {
    const float* inputs[] = {in[0].data(), in[1].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    effect.RenderAudio(inputs, 2, outputs, 2, frames);
  }
  float Max() const { return *std::max_element(out[0].begin(), out[0].end()); }
  float Min() const { return *std::min_element(out[0].begin(), out[0].end()); }

  std::vector<std::vector<float>> in;
  std::vector<std::vector<float>> out;
};

float DbToGain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

// Nothing applies the parameters' defaults: until the host sets values the clippers keep the
// constructor's ceilings of +1 dB and -1 dB (defaults: 0 dB), with its 6 dB knees.
TEST_F(AaxInstanceTest, TheStartingStateProcessesUntilTheHostSetsValues) {
  auto effect = NewEffect();
  // No oversampling, so the peaks are the clipper's own; the ceilings are untouched by this.
  ASSERT_EQ(effect->UpdateParameterNormalizedValue(ParamId(kOversampling).c_str(), 0.0), AAX_SUCCESS);
  StereoBlock block(1024, 4.0f);
  block.Render(*effect, 1024);
  EXPECT_NEAR(block.Max(), DbToGain(1.0), 0.01);
  EXPECT_NEAR(block.Min(), -DbToGain(-1.0), 0.01);
  EXPECT_TRUE(mController.TakeTold().empty()) << "nothing announced, nothing linked";

  // The host sets "+ Ceiling" to 0 dB: "Link ceiling" is on by its stored default, so the
  // follower moves too and the host hears of it.
  ASSERT_EQ(effect->UpdateParameterNormalizedValue(ParamId(kPositiveCeiling).c_str(), 1.0), AAX_SUCCESS);
  EXPECT_EQ(mController.TakeTold(), std::vector<std::string>{"value 5 1.000000"});
  EXPECT_EQ(Normalized(*effect, kNegativeCeiling), 1.0);
  block.Render(*effect, 1024);
  EXPECT_NEAR(block.Max(), 1.0f, 0.01);
  EXPECT_NEAR(block.Min(), -1.0f, 0.01);
}

TEST_F(AaxInstanceTest, HostUpdatesOutsideTheParametersAreRefused) {
  auto effect = NewEffect();
  for (const char* id : {"0", "13", "-1", "", "4x", "99999999999999999999"}) {
    EXPECT_EQ(effect->UpdateParameterNormalizedValue(id, 0.5), AAX_ERROR_INVALID_PARAMETER_ID) << id;
  }
  EXPECT_EQ(effect->UpdateParameterNormalizedValue(nullptr, 0.5), AAX_ERROR_INVALID_PARAMETER_ID);
  const std::vector<double> before = AllNormalized(*effect);
  EXPECT_NE(effect->UpdateParameterNormalizedValue("7", std::nan("")), AAX_SUCCESS);
  EXPECT_EQ(AllNormalized(*effect), before);
}

// Empty and negative-length blocks reach the effect, which writes no output for them.
TEST_F(AaxInstanceTest, EmptyBlocksLeaveTheOutputsAlone) {
  auto effect = NewEffect();
  StereoBlock block(64, 0.5f);
  for (int frames : {0, -5}) {
    block.Render(*effect, frames);
    EXPECT_EQ(block.out[0], std::vector<float>(64, kUntouched)) << frames;
    EXPECT_EQ(block.out[1], std::vector<float>(64, kUntouched)) << frames;
  }
  effect->RenderAudio(nullptr, 2, nullptr, 2, 0);  // a host may pass no buffers with no frames
  block.Render(*effect, 64);
  EXPECT_NE(block.out[0], std::vector<float>(64, kUntouched));
}

TEST_F(AaxInstanceTest, ChunksRoundTripAndAnyBytesAreSurvived) {
  auto effect = NewEffect();
  effect->UpdateParameterNormalizedValue(ParamId(kLinkCeiling).c_str(), 0.0);
  effect->UpdateParameterNormalizedValue(ParamId(kNegativeCeiling).c_str(), 0.25);
  effect->UpdateParameterNormalizedValue(ParamId(kInput).c_str(), 0.7);
  const std::vector<std::uint8_t> saved = Chunk(*effect);
  const std::string text(saved.begin() + 4, saved.end());
  EXPECT_NE(text.find(R"("version":"1.0.0")"), std::string::npos) << text;
  const std::vector<double> values = AllNormalized(*effect);

  auto other = NewEffect();
  mController.TakeTold();
  ASSERT_EQ(other->SetChunk(IPlugAAX::kStateChunkId, saved.data(), static_cast<std::uint32_t>(saved.size())),
            AAX_SUCCESS);
  ExpectSameValues(AllNormalized(*other), values);
  EXPECT_TRUE(mController.TakeTold().empty()) << "a restore reports nothing back to the host";

  EXPECT_EQ(other->SetChunk(0x6E6F6E65, saved.data(), static_cast<std::uint32_t>(saved.size())),
            AAX_ERROR_INVALID_CHUNK_ID);
  const std::vector<std::vector<std::uint8_t>> garbage = {{},
                                                          {1, 2, 3},
                                                          {0xFF, 0xFF, 0xFF, 0x7F, '{'},
                                                          {0x00, 0x00, 0x00, 0x80},
                                                          {5, 0, 0, 0, '[', '{', '"', 0xC3, 0x28},
                                                          {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x7F}};
  for (const auto& bytes : garbage) {
    other->SetChunk(IPlugAAX::kStateChunkId, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    for (double value : AllNormalized(*other)) EXPECT_TRUE(value >= 0.0 && value <= 1.0) << value;
  }
  StereoBlock block(64, 0.5f);
  block.Render(*other, 64);
  EXPECT_TRUE(std::all_of(block.out[0].begin(), block.out[0].end(), [](float s) { return std::isfinite(s); }));
  std::uint32_t written = 0;
  std::vector<std::uint8_t> tooSmall(8);
  EXPECT_EQ(effect->GetChunk(IPlugAAX::kStateChunkId, tooSmall.data(), 8, &written), AAX_ERROR_INCORRECT_CHUNK_SIZE);
}

// A damaged or foreign chunk is refused whole: an error result, and every value as it was. The
// plain form (twelve doubles) restores.
TEST_F(AaxInstanceTest, DamagedChunksAreRefusedWholeAndThePlainFormRestores) {
  auto effect = NewEffect();
  effect->UpdateParameterNormalizedValue(ParamId(kLinkCeiling).c_str(), 0.0);
  effect->UpdateParameterNormalizedValue(ParamId(kNegativeCeiling).c_str(), 0.25);
  effect->UpdateParameterNormalizedValue(ParamId(kInput).c_str(), 0.7);
  const qt::test::Bytes whole = Chunk(*effect);
  const auto frame = [](const qt::test::Bytes& state) { return state; };
  for (const qt::test::StateInput& input : qt::test::DamagedStateInputs(whole, frame)) {
    SCOPED_TRACE(input.label);
    ASSERT_EQ(effect->SetChunk(IPlugAAX::kStateChunkId, whole.data(), static_cast<std::uint32_t>(whole.size())),
              AAX_SUCCESS);
    const std::vector<double> before = AllNormalized(*effect);
    const AAX_Result result =
        effect->SetChunk(IPlugAAX::kStateChunkId, input.bytes.data(), static_cast<std::uint32_t>(input.bytes.size()));
    if (!input.restores) {
      EXPECT_EQ(result, AAX_ERROR_INVALID_ARGUMENT);
      EXPECT_EQ(AllNormalized(*effect), before);
      continue;
    }
    EXPECT_EQ(result, AAX_SUCCESS);
    const std::vector<double> after = AllNormalized(*effect);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(after[i], qt::test::kPlainFormNormalized[i], 1e-12) << i;
  }
}

}  // namespace
}  // namespace qt::aax::test
