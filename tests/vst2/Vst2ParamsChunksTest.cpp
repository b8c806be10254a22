#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/BothDecimalLocales.h"
#include "tests/support/DamagedStates.h"
#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

using namespace vst2;

std::vector<float> Values(const Vst2Instance& instance) {
  std::vector<float> values;
  for (int i = 0; i < kParamCount; ++i) values.push_back(instance.GetParameter(i));
  return values;
}

// Every parameter away from its default, links off so that each keeps its own value.
void MoveEveryParameter(Vst2Instance& instance) {
  const std::pair<int, float> settings[] = {{2, 0.0f}, {5, 0.0f}, {8, 0.0f}, {0, 0.2f},  {1, 0.7f}, {3, 0.4f},
                                            {4, 0.9f}, {6, 0.6f}, {7, 0.25f}, {9, 1.0f}, {10, 1.0f}, {11, 0.5f}};
  for (const auto& [index, value] : settings) instance.SetParameter(index, value);
}

// Texts both ways, once in the "C" locale and once in a locale with a decimal comma.
using Vst2TextTest = test::BothDecimalLocales<Vst2LibraryTest>;

TEST_P(Vst2TextTest, ParameterTextsRoundTrip) {
  auto instance = NewOpenInstance();
  EXPECT_EQ(instance->ParamText(kOpGetParamName, kPositiveKneeWidth), "Positive knee width");
  EXPECT_EQ(instance->ParamText(kOpGetParamName, kOversampling), "Oversampling");
  EXPECT_EQ(instance->ParamText(kOpGetParamLabel, kInput), "dB");
  EXPECT_EQ(instance->ParamText(kOpGetParamLabel, kDelta), "");

  struct Case {
    int index;
    const char* text;
    float normalized;
  };
  const Case cases[] = {{kInput, "-6.0", 0.3f},          {kPositiveCeiling, "-15.0", 0.5f}, {kInput, "2.5", 17.5f / 30},
                        {kLinkKnee, "off", 0.0f},        {kDelta, "on", 1.0f},          {kOversampling, "None", 0.0f},
                        {kOversampling, "Optimal (32x)", 0.5f}, {kOversampling, "Auto", 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(instance->SetParamFromText(c.index, c.text));
    EXPECT_FLOAT_EQ(instance->GetParameter(c.index), c.normalized);
    EXPECT_EQ(instance->ParamText(kOpGetParamDisplay, c.index), c.text);
  }
  ASSERT_TRUE(instance->SetParamFromText(kInput, " -3 dB "));
  EXPECT_EQ(instance->ParamText(kOpGetParamDisplay, kInput), "-3.0");
  for (const char* refused : {"loud", "", "nan", "0x10", "5dB extra"}) {
    EXPECT_FALSE(instance->SetParamFromText(kInput, refused)) << refused;
  }
  EXPECT_EQ(instance->ParamText(kOpGetParamDisplay, kInput), "-3.0");
  EXPECT_FALSE(instance->SetParamFromText(kParamCount, "1"));
  EXPECT_EQ(instance->Dispatch(kOpGetParamName, kParamCount, 0, nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, Vst2TextTest, ::testing::Bool(), test::LocaleName);

// The value the host sets follows the store rule, and only what it moved on its own (a link
// follower) is reported back to it: as a plain value, with no edit around it.
TEST_F(Vst2LibraryTest, HostValuesFollowTheStoreRuleAndOnlyFollowersAreReported) {
  auto instance = NewOpenInstance();
  instance->ClearHostCalls();
  instance->SetParameter(kOversampling, 0.55f);  // 2.2, rounded to the step
  EXPECT_EQ(instance->GetParameter(kOversampling), 0.5f);
  instance->SetParameter(kPositiveCeiling, 0.25f);
  EXPECT_EQ(instance->GetParameter(kNegativeCeiling), 0.25f);  // "Link ceiling" is on

  const auto calls = instance->HostCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].opcode, kHostAutomate);
  EXPECT_EQ(calls[0].index, kNegativeCeiling);
  EXPECT_EQ(calls[0].opt, 0.25f);

  instance->SetParameter(kParamCount, 0.5f);  // no such parameter
  EXPECT_EQ(instance->GetParameter(kParamCount), 0.0f);
}

TEST_F(Vst2LibraryTest, ProgramChunkRestoresEveryValueWithoutReportingAnyBack) {
  auto source = NewOpenInstance();
  MoveEveryParameter(*source);
  const std::vector<std::uint8_t> chunk = source->GetChunk(true);
  ASSERT_GT(chunk.size(), 12u);
  const std::uint8_t header[] = {'t', 'f', 'f', 'p', 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(chunk.data(), header, sizeof header), 0);

  auto restored = NewOpenInstance();
  restored->ClearHostCalls();
  ASSERT_TRUE(restored->SetChunk(true, chunk));
  EXPECT_EQ(Values(*restored), Values(*source));
  EXPECT_TRUE(restored->HostCalls().empty());
  EXPECT_EQ(restored->GetChunk(true), chunk);

  // The state without the header is read from its start.
  auto bare = NewOpenInstance();
  ASSERT_TRUE(bare->SetChunk(true, std::vector<std::uint8_t>(chunk.begin() + 8, chunk.end())));
  EXPECT_EQ(Values(*bare), Values(*source));
}

TEST_F(Vst2LibraryTest, BankChunkRestoresTheProgramWithItsName) {
  auto source = NewOpenInstance();
  MoveEveryParameter(*source);
  char name[] = "Loud and clear";
  source->Dispatch(kOpSetProgramName, 0, 0, name);
  const std::vector<std::uint8_t> bank = source->GetChunk(false);

  auto restored = NewOpenInstance();
  ASSERT_TRUE(restored->SetChunk(false, bank));
  EXPECT_EQ(Values(*restored), Values(*source));
  char restoredName[kProgramNameSize] = {};
  ASSERT_EQ(restored->Dispatch(kOpGetProgramName, 0, 0, restoredName), 1);
  EXPECT_STREQ(restoredName, "Loud and clear");
  EXPECT_EQ(restored->GetChunk(false), bank);
}

// A damaged or foreign chunk is refused whole, for a program and a bank alike: effSetChunk answers
// 0 and every value is as it was. The plain form (twelve doubles where the state belongs) restores.
TEST_F(Vst2LibraryTest, DamagedChunksAreRefusedWholeAndThePlainFormRestores) {
  auto source = NewOpenInstance();
  MoveEveryParameter(*source);
  auto instance = NewOpenInstance();
  for (const bool program : {true, false}) {
    const test::Bytes whole = source->GetChunk(program);
    // The state follows the program data header; in a bank, also the slot's name and filled flag.
    std::int32_t nameBytes = 0;
    if (!program) std::memcpy(&nameBytes, whole.data() + 8, 4);
    const std::size_t stateStart = program ? 8 : 8 + 4 + static_cast<std::size_t>(nameBytes) + 4;
    const auto frame = [&](const test::Bytes& state) { return test::WithStateAt(whole, stateStart, state); };
    for (const test::StateInput& input : test::DamagedStateInputs(whole, frame)) {
      SCOPED_TRACE((program ? "program: " : "bank: ") + input.label);
      ASSERT_TRUE(instance->SetChunk(program, whole));
      const std::vector<float> before = Values(*instance);
      EXPECT_EQ(instance->SetChunk(program, input.bytes), input.restores);
      if (!input.restores) {
        EXPECT_EQ(Values(*instance), before);
        continue;
      }
      for (int i = 0; i < kParamCount; ++i) EXPECT_NEAR(instance->GetParameter(i), test::kPlainFormNormalized[i], 1e-6) << i;
    }
  }
}

TEST_F(Vst2LibraryTest, SwitchingToTheCurrentProgramKeepsItsValues) {
  auto instance = NewOpenInstance();
  MoveEveryParameter(*instance);
  const std::vector<float> moved = Values(*instance);
  EXPECT_EQ(instance->Dispatch(kOpSetProgram, 0, 0), 0);
  EXPECT_EQ(Values(*instance), moved);
  EXPECT_EQ(instance->Dispatch(kOpSetProgram, 0, 1), 0);  // no such program: nothing happens
  EXPECT_EQ(instance->Dispatch(kOpGetProgram), 0);
  char longName[] = "A program name far longer than any host shows";
  instance->Dispatch(kOpSetProgramName, 0, 0, longName);
  char name[kProgramNameSize] = {};
  instance->Dispatch(kOpGetProgramNameIndexed, 0, 0, name);
  EXPECT_EQ(std::string(name), std::string(longName, kProgramNameSize - 1));
}

TEST_F(Vst2LibraryTest, ChunksOfAnyBytesAreSurvived) {
  auto instance = NewOpenInstance();
  EXPECT_FALSE(instance->SetChunk(true, {}));
  EXPECT_FALSE(instance->SetChunk(false, {}));
  EXPECT_FALSE(instance->SetChunk(true, {'t', 'f', 'f', 'p', 0}));  // the header cut short
  EXPECT_EQ(instance->Dispatch(kOpSetChunk, 1, -5, instance.get()), 0);
  EXPECT_EQ(instance->Dispatch(kOpSetChunk, 1, 64, nullptr), 0);

  std::mt19937 random(11);
  for (const bool program : {true, false}) {
    for (std::size_t size : {1u, 3u, 4u, 8u, 9u, 12u, 100u, 5000u}) {
      for (const bool withHeader : {false, true}) {
        std::vector<std::uint8_t> garbage(size);
        for (auto& byte : garbage) byte = static_cast<std::uint8_t>(random());
        if (withHeader) std::memcpy(garbage.data(), "tffp", std::min<std::size_t>(size, 4));
        instance->SetChunk(program, garbage);  // whatever it makes of it, it must not crash
      }
    }
  }
  // Still a working instance whose chunks a fresh one reads.
  auto fresh = NewOpenInstance();
  EXPECT_TRUE(fresh->SetChunk(true, instance->GetChunk(true)));
  EXPECT_TRUE(fresh->SetChunk(false, instance->GetChunk(false)));
}

}  // namespace
}  // namespace qt::host
