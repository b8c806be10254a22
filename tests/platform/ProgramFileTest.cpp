/*
 * Checks the program-file writer and reader at fixed byte offsets. A 56-byte header holds the
 * magic, the total size, the kind, a format version, the plug-in id, two further fields and a
 * 28-byte name. After the header comes either a 4-byte state length followed by the opaque state,
 * or a list of big-endian floats. The reader must report the state's offset for the opaque kind
 * and the values for the list kind. It must refuse a foreign id, a changed magic, version or kind,
 * and any file cut short.
 */
#include "platform/framework/ProgramFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace qt {
namespace {

constexpr int kId = 0x4465446F;  // "DeDo"

// Reads four bytes as one unsigned value, most significant byte first, which is how every header
// field is checked.
std::uint32_t BigEndianAt(const std::vector<std::uint8_t>& file, std::size_t at) {
  return (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) | (std::uint32_t{file[at + 2]} << 8) |
         file[at + 3];
}

// The chunk holds the marker, a 0x10000 field, the text's length and the text, so it is 12 bytes
// longer than the text.
StateChunk MarkedState(const std::string& text) {
  StateChunk chunk;
  chunk.Append("tffp", 4);
  chunk.AppendInt32(0x10000);
  chunk.AppendInt32(static_cast<std::int32_t>(text.size()));
  chunk.Append(text.data(), static_cast<int>(text.size()));
  return chunk;
}

TEST(ProgramFileTest, WritesTheOpaqueKindSeventyTwoBytesLongerThanTheState) {
  const std::string json = R"({"params":[],"version":"1.0.1"})";
  const std::vector<std::uint8_t> file =
      BuildProgramFile({kId, 10001, 12, "A name longer than twenty-seven bytes"}, MarkedState(json));
  const std::size_t length = json.size();
  // 60 bytes of header and chunk length, plus the 12 bytes of marker, field and length that wrap
  // the text.
  ASSERT_EQ(file.size(), length + 72);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
  EXPECT_EQ(BigEndianAt(file, 4), length + 72);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FPCh");
  EXPECT_EQ(BigEndianAt(file, 12), 1u);
  EXPECT_EQ(BigEndianAt(file, 16), static_cast<std::uint32_t>(kId));
  EXPECT_EQ(BigEndianAt(file, 20), 10001u);
  EXPECT_EQ(BigEndianAt(file, 24), 12u);
  // The 37-character name is cut to its first 27 bytes, so the terminating zero fits in the
  // 28-byte field that ends at offset 55.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 28)), "A name longer than twenty-s");
  EXPECT_EQ(file[55], 0);
  EXPECT_EQ(BigEndianAt(file, 56), length + 12);
  EXPECT_EQ(std::string(file.begin() + 60, file.begin() + 64), "tffp");

  const auto contents = ReadProgramFile(file, kId, 12);
  ASSERT_TRUE(contents.has_value());
  EXPECT_EQ(contents->programName, "A name longer than twenty-s");
  // Offset 68 lies past the 4-byte marker and the 0x10000 field, where the state's own length
  // field begins.
  EXPECT_EQ(contents->stateStart, 68);
}

TEST(ProgramFileTest, ReadsTheParameterListKind) {
  std::vector<std::uint8_t> file = BuildProgramFile({kId, 10000, 3, "List"}, StateChunk{});
  // Cutting to 56 bytes drops the chunk length and the state, leaving the file ending at the name.
  // The kind is then rewritten by hand to "FxCk".
  file.resize(56);
  file[8] = 'F', file[9] = 'x', file[10] = 'C', file[11] = 'k';
  for (const float value : {0.5f, 1.0f, 0.25f}) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Each float's bit pattern is appended most significant byte first, matching the header
    // fields.
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  const auto contents = ReadProgramFile(file, kId, 3);
  ASSERT_TRUE(contents.has_value());
  EXPECT_FALSE(contents->stateStart.has_value());
  EXPECT_EQ(contents->normalizedValues, (std::vector<float>{0.5f, 1.0f, 0.25f}));
  file.pop_back();  // one single short
  // Eleven value bytes do not make three floats, so the file is refused.
  EXPECT_FALSE(ReadProgramFile(file, kId, 3).has_value());
}

TEST(ProgramFileTest, RefusesOtherPluginsKindsVersionsAndFilesCutShort) {
  const std::vector<std::uint8_t> good = BuildProgramFile({kId, 10001, 12, "Empty"}, MarkedState("{}"));
  ASSERT_TRUE(ReadProgramFile(good, kId, 12).has_value());
  EXPECT_FALSE(ReadProgramFile(good, 0x41424344, 12).has_value());  // another plug-in

  struct Change {
    std::size_t at;
    std::uint8_t byte;
  };
  // Offset 15 is the low byte of the big-endian field at 12, so writing 2 there turns version 1
  // into version 2.
  for (const Change& change : {Change{0, 'X'}, Change{15, 2}, Change{8, 'X'}}) {  // magic, format version, kind
    std::vector<std::uint8_t> file = good;
    file[change.at] = change.byte;
    EXPECT_FALSE(ReadProgramFile(file, kId, 12).has_value()) << change.at;
  }
  // Every length that ends before the state's own length field.
  for (std::size_t size = 0; size < 72; ++size) {
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
    EXPECT_FALSE(ReadProgramFile(cut, kId, 12).has_value()) << size;
  }
  // Without the "tffp" marker the state starts right at the chunk.
  std::vector<std::uint8_t> unmarked = BuildProgramFile({kId, 10001, 12, ""}, StateChunk{});
  // A four-byte length stored low byte first, then "{}", placed right after the 60 bytes that an
  // empty state produces.
  unmarked.insert(unmarked.end(), {2, 0, 0, 0, '{', '}'});
  EXPECT_EQ(ReadProgramFile(unmarked, kId, 12)->stateStart, 60);
}

}  // namespace
}  // namespace qt
