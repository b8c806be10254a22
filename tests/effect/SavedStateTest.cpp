/*
 * Tests the effect's saved state: WriteStateChunk appends a length field and JSON text naming each
 * parameter with its value, and ReadStateChunk reads from a given start, returning the position
 * after what it consumed or -1 when it refuses. The helpers build chunks from raw bytes or from a
 * length field plus text, and ChunkBytes turns a chunk back into a string for exact comparison.
 * ReadStateTest first puts every parameter at a baseline with links off and its change flags
 * cleared, so each case shows both which values moved and whether the read applied anything. The
 * last test writes and reads again under a comma-decimal locale.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "EffectFixture.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/RecordedEditor.h"

namespace qt {
namespace {

// The state text of the parameter defaults: 451 bytes of JSON after the length field c3 01 00 00.
const std::string kDefaultText =
    R"({"params":[{"name":"Positive knee width","value":0.0},{"name":"Negative knee width","value":0.0},)"
    R"({"name":"Link knee","value":1.0},{"name":"Positive ceiling","value":0.0},)"
    R"({"name":"Negative ceiling","value":0.0},{"name":"Link ceiling","value":1.0},)"
    R"({"name":"Input","value":0.0},{"name":"Output","value":0.0},{"name":"Link I/O","value":1.0},)"
    R"({"name":"Delta","value":0.0},{"name":"Bypass","value":0.0},{"name":"Oversampling","value":4.0}],)"
    R"("version":"1.0.1"})";

// Takes exactly Size() bytes, so zero bytes inside the chunk survive and comparisons are byte for
// byte.
std::string ChunkBytes(const StateChunk& chunk) {
  return std::string(reinterpret_cast<const char*>(chunk.Data()), static_cast<std::size_t>(chunk.Size()));
}

// No length field is added: the chunk is just these bytes, which lets a case be shorter than a
// length field.
StateChunk BytesChunk(const std::string& bytes) {
  StateChunk chunk;
  chunk.Append(bytes.data(), static_cast<int>(bytes.size()));
  return chunk;
}

// A length field (the text's own length unless given) followed by the text.
StateChunk TextChunk(const std::string& text, std::int32_t length) {
  // The length written need not match the text, so cases can give 0, a negative, or more than the
  // chunk holds while the whole text is still appended.
  StateChunk chunk;
  chunk.AppendInt32(length);
  chunk.Append(text.data(), static_cast<int>(text.size()));
  return chunk;
}
// The well-formed case, where the length field is the text's byte count.
StateChunk TextChunk(const std::string& text) { return TextChunk(text, static_cast<std::int32_t>(text.size())); }

// An object holding only a params array; a parameter not named in it keeps its value, as the
// ReadStateTest cases show.
std::string Params(const std::string& entries) { return R"({"params":[)" + entries + "]}"; }

// A created effect's preset 0 must hold the same bytes as a freshly written state.
TEST_F(EffectTest, DefaultStateIsExactlyTheKnownText) {
  auto effect = Create();
  StateChunk chunk;
  EXPECT_TRUE(effect->WriteStateChunk(chunk));
  ASSERT_EQ(kDefaultText.size(), 451u);
  EXPECT_EQ(ChunkBytes(chunk), std::string("\xc3\x01\x00\x00", 4) + kDefaultText);
  EXPECT_EQ(ChunkBytes(effect->PresetAt(0).state), ChunkBytes(chunk));
}

// The 4 header bytes and an int32 make 8 bytes before the state, so the length field sits at 8 and
// the chunk ends at 8 + 4 + 451 = 463.
TEST_F(EffectTest, StateAfterAHeaderIsWrittenAndReadThere) {
  auto effect = CreateRunning();
  StateChunk chunk;
  chunk.Append("tffp", 4);
  chunk.AppendInt32(0x10000);
  effect->WriteStateChunk(chunk);
  ASSERT_EQ(chunk.Size(), 463);
  std::int32_t length = 0;
  ASSERT_TRUE(chunk.ReadInt32(8, length));
  EXPECT_EQ(length, 451);
  EXPECT_EQ(ChunkBytes(chunk).substr(12), kDefaultText);

  // Every parameter is moved away first, so the defaults checked next can only come from the read.
  for (int i = 0; i < kParamCount; ++i) effect->MoveParamInEditor(i, 0.7);
  // Reading at 8 returns 463, the chunk's end, since the text is the last thing in it.
  EXPECT_EQ(effect->ReadStateChunk(chunk, 8), 463);
  EXPECT_EQ(Values(*effect), (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 4}));
}

TEST_F(EffectTest, StateRoundTripKeepsEveryDoubleAndItsForm) {
  auto effect = CreateRunning();
  effect->MoveParamInEditor(kLinkKnee, 0.0);
  StoreParamValue(effect->ParamAt(kInput), -14.9);
  effect->ApplyParamChange(kInput, kSourceHost, -1);  // Output becomes 14.899999999999999
  // Off, or the restore's applying "Link I/O" would rebuild Output through exp and ln.
  effect->MoveParamInEditor(kLinkInOut, 0.0);
  StoreParamValue(effect->ParamAt(kPositiveKneeWidth), 0.00001);
  StoreParamValue(effect->ParamAt(kNegativeKneeWidth), 1.8999999999999997);
  StoreParamValue(effect->ParamAt(kOversampling), 2);
  // SaveState's first 4 bytes are the length field, skipped so only the text is searched.
  const StateChunk saved = effect->SaveState();
  const std::string text = ChunkBytes(saved).substr(4);
  EXPECT_NE(text.find(R"({"name":"Positive knee width","value":1e-05})"), std::string::npos);
  EXPECT_NE(text.find(R"({"name":"Output","value":14.899999999999999})"), std::string::npos);
  EXPECT_NE(text.find(R"({"name":"Input","value":-14.9})"), std::string::npos);

  auto other = CreateRunning();
  // RestoreState returns the whole chunk's size when it takes the text.
  EXPECT_EQ(other->RestoreState(saved), saved.Size());
  EXPECT_EQ(Values(*other), Values(*effect));
}

// Link ceiling comes first in the text and Negative ceiling's own -20 comes last, yet the follower
// ends at the leader's -6.
TEST_F(EffectTest, RestoredLinkMakesTheFollowerEqualTheLeader) {
  auto effect = CreateRunning();
  const std::string text = Params(R"({"name":"Link ceiling","value":1},{"name":"Positive ceiling","value":-6},)"
                                  R"({"name":"Negative ceiling","value":-20})");
  effect->RestoreState(TextChunk(text));
  EXPECT_EQ(Value(*effect, kNegativeCeiling), -6.0);
}

// Each case starts from a fresh effect at kBaseline, so no case sees another's changes.
class ReadStateTest : public EffectTest {
 protected:
  // Every link off, so that applying the restored values moves nothing else.
  static constexpr double kBaseline[kParamCount] = {3, 4, 0, -3, -4, 0, 2, -5, 0, 1, 0, 2};

  // Values are stored raw, then announced together; the two flags are cleared after that, so a
  // later read that sets them must have applied parameters again.
  std::unique_ptr<QuorvaTrelix> AtBaseline() {
    auto effect = CreateRunning();
    for (int i = 0; i < kParamCount; ++i) StoreParamValue(effect->ParamAt(i), kBaseline[i]);
    effect->AnnounceAllParams(kSourceHost);
    QuorvaTrelixInspector inspect(*effect);
    inspect.SetCurveDirty(false);
    inspect.SetOversamplingChanged(false);
    return effect;
  }

  // Copies the baseline and overwrites only the listed indices, giving the full expected vector
  // for a case.
  static std::vector<double> BaselineWith(std::vector<std::pair<int, double>> changes) {
    std::vector<double> values(std::begin(kBaseline), std::end(kBaseline));
    for (const auto& [paramIdx, value] : changes) values[static_cast<std::size_t>(paramIdx)] = value;
    return values;
  }
};

TEST_F(ReadStateTest, EveryChunkEitherRestoresItsJsonOrIsRefusedWhole) {
  enum Outcome { kJson, kRefused };
  struct Case {
    const char* label;
    StateChunk chunk;
    int startPos;
    Outcome outcome;
    std::vector<std::pair<int, double>> changes;  // kJson: the values that differ from the baseline
  };
  // Valid JSON nested 100000 deep, which the reader refuses.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // 15 bytes with a zero at index 2 and a length field of 15; the read stops at the zero and takes
  // only "{}", so the params of 5 after it, refused elsewhere, are never seen.
  StateChunk withZero = TextChunk(std::string("{}\0{\"params\":5}", 15));

  // Examples traced through the clamped case: Input 99 gives 15, Delta 2.6 gives 1, Oversampling 7
  // gives 4, Bypass 0.5 gives 1, and Positive ceiling -30.05 gives -30; Oversampling 2.5 gives 3.
  const std::vector<Case> cases = {
      {"only Input, an integer", TextChunk(Params(R"({"name":"Input","value":-6})")), 0, kJson, {{kInput, -6}}},
      {"another version", TextChunk(R"({"version":"2.0","params":[{"name":"Output","value":3.5}]})"), 0, kJson,
       {{kOutput, 3.5}}},
      {"names are case-sensitive", TextChunk(Params(R"({"name":"input","value":3})")), 0, kJson, {}},
      {"unknown names are skipped unread", TextChunk(Params(R"({"name":"Gain","value":"x"},{"name":"Delta","value":0})")),
       0, kJson, {{kDelta, 0}}},
      {"the later of two entries wins",
       TextChunk(Params(R"({"name":"Input","value":1},{"name":"Input","value":-1})")), 0, kJson, {{kInput, -1}}},
      {"clamped and rounded",
       TextChunk(Params(R"({"name":"Input","value":99},{"name":"Delta","value":2.6},{"name":"Oversampling","value":7},)"
                        R"({"name":"Bypass","value":0.5},{"name":"Positive ceiling","value":-30.05})")),
       0, kJson, {{kInput, 15}, {kDelta, 1}, {kOversampling, 4}, {kBypass, 1}, {kPositiveCeiling, -30}}},
      {"halves round away from zero", TextChunk(Params(R"({"name":"Oversampling","value":2.5})")), 0, kJson,
       {{kOversampling, 3}}},
      {"{}", TextChunk("{}"), 0, kJson, {}},
      {"null", TextChunk("null"), 0, kJson, {}},
      {"params null", TextChunk(R"({"params":null})"), 0, kJson, {}},
      {"params an empty object", TextChunk(R"({"params":{}})"), 0, kJson, {}},
      {"text ends at a zero byte", withZero, 0, kJson, {}},
      {"text after a header", [] {
         // A length field of 8 plus 8 bytes of text make 12 bytes, so the second length field
         // starts at 12, the case's start.
         StateChunk chunk = TextChunk("12345678");
         const std::string text = Params(R"({"name":"Input","value":1})");
         chunk.AppendInt32(static_cast<std::int32_t>(text.size()));
         chunk.Append(text.data(), static_cast<int>(text.size()));
         return chunk;
       }(),
       12, kJson, {{kInput, 1}}},

      {"[]", TextChunk("[]"), 0, kRefused, {}},
      {"params a number", TextChunk(R"({"params":5})"), 0, kRefused, {}},
      {"params a non-empty object", TextChunk(R"({"params":{"a":1}})"), 0, kRefused, {}},
      {"element not an object", TextChunk(Params("1")), 0, kRefused, {}},
      {"name not a string", TextChunk(Params(R"({"name":5,"value":1})")), 0, kRefused, {}},
      {"no name", TextChunk(Params(R"({"value":1})")), 0, kRefused, {}},
      {"value a boolean", TextChunk(Params(R"({"name":"Delta","value":true})")), 0, kRefused, {}},
      {"value a string", TextChunk(Params(R"({"name":"Input","value":"3"})")), 0, kRefused, {}},
      {"value null", TextChunk(Params(R"({"name":"Input","value":null})")), 0, kRefused, {}},
      {"no value", TextChunk(Params(R"({"name":"Input"})")), 0, kRefused, {}},
      {"value an array", TextChunk(Params(R"({"name":"Input","value":[1]})")), 0, kRefused, {}},
      {"not JSON", TextChunk("{params"), 0, kRefused, {}},
      {"text after the value", TextChunk("{} {}"), 0, kRefused, {}},
      {"a comment", TextChunk("{} // c"), 0, kRefused, {}},
      {"invalid UTF-8", TextChunk("{\"a\":\"\xff\"}"), 0, kRefused, {}},
      {"a number too large for a double", TextChunk(Params(R"({"name":"Input","value":1e999})")), 0, kRefused, {}},
      {"deeply nested", TextChunk(deep), 0, kRefused, {}},
      {"length 0", TextChunk("{}", 0), 0, kRefused, {}},
      {"length -5", TextChunk("{}", -5), 0, kRefused, {}},
      {"length beyond the chunk", TextChunk("{}", 1000), 0, kRefused, {}},
      {"length at the largest int", TextChunk("{}", INT32_MAX), 0, kRefused, {}},
      {"start beyond the end", TextChunk("{}"), 7, kRefused, {}},
      {"a negative start", TextChunk("{}"), -3, kRefused, {}},
      {"shorter than a length field", BytesChunk("{}"), 0, kRefused, {}},
  };

  // Each case's read must return the chunk size when restored or -1 when refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto effect = AtBaseline();
    QuorvaTrelixInspector inspect(*effect);
    const bool restores = c.outcome == kJson;
    // A restored text ends the chunk: the result is its start + 4 + the text's length.
    EXPECT_EQ(effect->ReadStateChunk(c.chunk, c.startPos), restores ? c.chunk.Size() : -1);
    // Refused cases list no changes, so a refused chunk must leave every value as it was.
    EXPECT_EQ(Values(*effect), BaselineWith(c.changes));
    // A restored state applies every parameter again; a refused one applies nothing.
    EXPECT_EQ(inspect.CurveDirty(), restores);
    EXPECT_EQ(inspect.OversamplingChanged(), restores);
  }
}

// Twelve doubles of 8 bytes each, read without any JSON.
TEST_F(ReadStateTest, PlainFormRestoresAllTwelveDoublesAndEndsAfterThem) {
  StateChunk chunk;
  // 0.0 first: its first four bytes, read as the length field, are 0.
  for (double value : {0.0, 5.0, 0.0, -7.0, -8.0, 0.0, 3.0, -3.0, 0.0, 1.0, 0.0, 1.0}) chunk.AppendDouble(value);
  // A trailing int32 after the doubles shows the read stops at 96 and not at the chunk's end.
  chunk.AppendInt32(1);  // what a format puts after the state
  auto effect = AtBaseline();
  // 12 × 8 = 96, the end of the twelfth double.
  EXPECT_EQ(effect->ReadStateChunk(chunk, 0), 96);
  EXPECT_EQ(Values(*effect), (std::vector<double>{0, 5, 0, -7, -8, 0, 3, -3, 0, 1, 0, 1}));
}

}  // namespace
}  // namespace qt

namespace qt {
namespace {

// A host that switched the process to a locale with a decimal comma: the state text, its reading
// and the page's value scripts keep the point.
TEST_F(EffectTest, StateAndPageScriptsIgnoreTheProcessLocale) {
  auto effect = CreateRunning();
  StoreParamValue(effect->ParamAt(kInput), -14.9);
  StoreParamValue(effect->ParamAt(kPositiveKneeWidth), 2.5);
  StateChunk classic;
  // Written before the locale switch, as the bytes the comma-locale write must equal.
  effect->WriteStateChunk(classic);

  std::string why;
  // Skips rather than fails when no comma-decimal locale can be set.
  if (!test::UseCommaDecimalLocale(&why)) GTEST_SKIP() << why;
  StateChunk comma;
  effect->WriteStateChunk(comma);
  EXPECT_EQ(ChunkBytes(comma), ChunkBytes(classic));

  auto restored = CreateRunning();
  // Reading the text under the comma locale must still parse values with a point.
  restored->ReadStateChunk(comma, 0);
  EXPECT_EQ(Value(*restored, kInput), -14.9);
  EXPECT_EQ(Value(*restored, kPositiveKneeWidth), 2.5);

  RecordingWebView& page = test::OpenRecordedEditor(*restored);
  // The script sent for this value must carry a point, not a comma, in its number.
  restored->SendParamValueToEditor(kPositiveCeiling, -15.0, false);
  test::UseClassicLocale();
  EXPECT_EQ(test::Scripts(page), std::vector<std::string>{"SPVFD(3, 0.500000)"});
}

}  // namespace
}  // namespace qt
