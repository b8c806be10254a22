// The pieces the description is made of, in process: names cut at line feeds, the channel I/O
// text with its buses, the stem formats and the type-ID table.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "formats/aax/AaxDescription.h"
#include "tests/aax/RecordingAaxHost.h"

namespace qt::aax::test {
namespace {

// Each case maps a name to its expected segments. Splitting stops at the first empty segment, so a
// name with an empty line keeps only the lines before it. A name starting with a line feed, or an
// empty name, gives no segments at all.
TEST(AaxDescriptionPartsTest, EachLineOfTheNameUpToTheFirstEmptyOneIsAddedToBoth) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"QuorvaTrelix", {"QuorvaTrelix"}},
      {"Quorva\nTrelix", {"Quorva", "Trelix"}},
      {"Quorva\n\nTrelix", {"Quorva"}},
      {"Quorva\n", {"Quorva"}},
      {"\nTrelix", {}},
      {"", {}},
  };
  for (const auto& [name, segments] : cases) {
    SCOPED_TRACE(name);
    RecordingAaxHost host;
    AAX_ICollection& collection = *host.NewCollection();
    AAX_IEffectDescriptor& descriptor = *collection.NewEffectDescriptor();
    // Clearing drops whatever setting up the collection and descriptor logged, so only the calls
    // made by AddEffectNames are compared.
    host.Log().calls.clear();
    host.Log().failures["AddEffectName"] = AAX_ERROR_NULL_OBJECT;
    host.Log().failures["AddCollectionName"] = AAX_ERROR_INVALID_ARGUMENT;  // not used
    const AAX_Result result = AddEffectNames(collection, descriptor, name);
    // The failing AddEffectName does not stop the loop. For a two-line name, all four calls are
    // logged and the result is AAX_ERROR_NULL_OBJECT. With no segment, nothing is called and the
    // result is AAX_SUCCESS.
    EXPECT_EQ(result, segments.empty() ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT);
    std::vector<std::string> expected;
    for (const std::string& segment : segments) {
      expected.push_back("AddEffectName " + segment);
      expected.push_back("AddCollectionName " + segment);
    }
    EXPECT_EQ(host.Log().calls, expected);
  }
}

TEST(AaxDescriptionPartsTest, ChannelIoTextsGiveTheirConfigurationsAndBuses) {
  struct Case {
    std::string text;
    std::vector<std::pair<std::vector<int>, std::vector<int>>> configs;
    int maxInputBuses;
  };
  // Configurations are space-separated input-output pairs whose sides are dot-separated channel
  // counts: "2.1-2" has inputs {2, 1} and output {2}. maxInputBuses is the most input buses any
  // kept configuration has.
  const std::vector<Case> cases = {
      {"1-1 2-2", {{{1}, {1}}, {{2}, {2}}}, 1},
      {"2.1-2 1-1.1", {{{2, 1}, {2}}, {{1}, {1, 1}}}, 2},
      {"0-2  x-1 3- -4 1..1-1 1.-1 2-2", {{{0}, {2}}, {{2}, {2}}}, 1},
      {"", {}, 0},
      {"99999999999-1 -", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Malformed tokens are skipped, leaving only the well-formed configurations: "x-1", "3-",
    // "-4", "1..1-1", "1.-1", an extra space and a count beyond int range. Text with none gives
    // maxInputBuses 0.
    const AaxChannelIo io = ParseChannelIo(c.text);
    ASSERT_EQ(io.configs.size(), c.configs.size());
    for (std::size_t i = 0; i < c.configs.size(); ++i) {
      EXPECT_EQ(io.configs[i].inputBuses, c.configs[i].first);
      EXPECT_EQ(io.configs[i].outputBuses, c.configs[i].second);
    }
    EXPECT_EQ(io.maxInputBuses, c.maxInputBuses);
  }
}

TEST(AaxDescriptionPartsTest, StemFormatsOfOneToSixteenChannelsAndNoneBeyond) {
  EXPECT_EQ(StemFormatForChannels(1), AAX_eStemFormat_Mono);
  EXPECT_EQ(StemFormatForChannels(2), AAX_eStemFormat_Stereo);
  // For every count from 1 to 16, the low 16 bits of the stem format hold the channel count.
  for (int channels = 1; channels <= 16; ++channels) EXPECT_EQ(StemFormatForChannels(channels) & 0xFFFF, channels);
  for (int channels : {0, -1, 17, 1 << 20}) EXPECT_EQ(StemFormatForChannels(channels), AAX_eStemFormat_None);
}

TEST(AaxDescriptionPartsTest, TheTypeIdTableReadsAsItsFourCodesBackwardsInMemory) {
  // Each four-character code is stored as a 32-bit integer, so on a little-endian machine its
  // bytes lie reversed: 'IEF1' reads "1FEI".
  static_assert(std::endian::native == std::endian::little);
  char bytes[sizeof kAaxTypeIds];
  std::memcpy(bytes, kAaxTypeIds, sizeof bytes);
  EXPECT_EQ(std::string(bytes, sizeof bytes), "1FEI2FEI1AEI2AEI");
}

TEST(AaxDescriptionPartsTest, TheSetupRecordOfAConfigurationIsFilledForThisPlugin) {
  const AaxChannelIo io = ParseChannelIo("2-2");
  AaxSetupInfo setup;
  FillAaxSetupInfo(io.configs[0], kAaxTypeIds[1], kAaxTypeIds[3], setup);
  // A "2-2" configuration yields stereo in and out, no auxiliary output stems, transport needed
  // and bypass allowed.
  EXPECT_EQ(setup.mInputStemFormat, AAX_eStemFormat_Stereo);
  EXPECT_EQ(setup.mOutputStemFormat, AAX_eStemFormat_Stereo);
  EXPECT_EQ(setup.mNumAuxOutputStems, 0);
  EXPECT_EQ(setup.mInputMIDINodeName, "QuorvaTrelix Midi");
  EXPECT_EQ(setup.mInputMIDIChannelMask, 1u);
  EXPECT_EQ(setup.mOutputMIDINodeName, "QuorvaTrelix Midi");
  EXPECT_EQ(setup.mOutputMIDIChannelMask, 0xFFFFu);
  EXPECT_FALSE(setup.mNeedsInputMIDI || setup.mNeedsOutputMIDI || setup.mNeedsGlobalMIDI);
  EXPECT_TRUE(setup.mNeedsTransport);
  EXPECT_TRUE(setup.mCanBypass);
  // What it leaves keeps the starting values.
  EXPECT_EQ(setup.mGlobalMIDINodeName, "GlobalMIDI");
  EXPECT_EQ(setup.mGlobalMIDIEventMask, 0xFFFFu);
  EXPECT_EQ(setup.mTransportMIDINodeName, "Transport");
  EXPECT_EQ(setup.mHybridInputStemFormat, AAX_eStemFormat_None);
  EXPECT_EQ(setup.mAuxOutputStemFormats[31], AAX_eStemFormat_Mono);
  EXPECT_FALSE(setup.mWantsSideChain);
}

}  // namespace
}  // namespace qt::aax::test
