/*
 * Writes and reads VST 2 program files and the "tffp" program-data header. BuildProgramFile puts a
 * 60-byte big-endian header before the chunk. ReadProgramFile checks the identity fields and then,
 * by kind, returns either where the saved state starts or the parameter floats. The "tffp"
 * header's version goes through StateChunk and so is little-endian, unlike the file header fields.
 */
#include "platform/framework/ProgramFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qt {

namespace {

constexpr int kFormatVersion = 1;
constexpr char kStateMarker[] = "tffp";
constexpr std::int32_t kStateMarkerVersion = 0x10000;
constexpr int kStateMarkerLength = 8;  // the marker and its version

void PutBigEndian(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  // The most significant byte goes first: 0x00010203 becomes the bytes 00 01 02 03.
  for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void PutTag(std::vector<std::uint8_t>& file, std::size_t at, const char (&tag)[5]) {
  std::copy_n(tag, 4, file.begin() + static_cast<std::ptrdiff_t>(at));
}

std::uint32_t GetBigEndian(std::span<const std::uint8_t> file, std::size_t at) {
  return (std::uint32_t{file[at]} << 24) | (std::uint32_t{file[at + 1]} << 16) | (std::uint32_t{file[at + 2]} << 8) |
         file[at + 3];
}

bool HasTag(std::span<const std::uint8_t> file, std::size_t at, const char (&tag)[5]) {
  return file.size() >= at + 4 && std::memcmp(file.data() + at, tag, 4) == 0;
}

}  // namespace

void AppendProgramDataHeader(StateChunk& chunk) {
  chunk.Append(kStateMarker, 4);
  chunk.AppendInt32(kStateMarkerVersion);
}

int ProgramDataStateStart(const StateChunk& chunk) {
  if (chunk.Size() < 4 || std::memcmp(chunk.Data(), kStateMarker, 4) != 0) return 0;
  // Example: "tffp" plus 2 bytes (size 6) gives -1, and "tffp" plus its 4-byte version gives 8.
  return chunk.Size() >= kStateMarkerLength ? kStateMarkerLength : -1;
}

int ProgramVersion(int versionCode) {
  // Example: version code 0x00010203 gives 1 x 10000 + 2 x 100 + 3 = 10203.
  return ((versionCode >> 16) & 0xFFFF) * 10000 + ((versionCode >> 8) & 0xFF) * 100 + (versionCode & 0xFF);
}

std::vector<std::uint8_t> BuildProgramFile(const ProgramFileHeader& header, const StateChunk& chunk) {
  // The vector starts zero-filled, and the name is cut to 27 bytes, so the name field always ends
  // in a zero byte without one being written.
  std::vector<std::uint8_t> file(static_cast<std::size_t>(kProgramChunkStart + chunk.Size()));
  PutTag(file, 0, "CcnK");
  PutBigEndian(file, 4, static_cast<std::uint32_t>(chunk.Size() + kProgramChunkStart));
  PutTag(file, 8, "FPCh");
  PutBigEndian(file, 12, kFormatVersion);
  PutBigEndian(file, 16, static_cast<std::uint32_t>(header.programId));
  PutBigEndian(file, 20, static_cast<std::uint32_t>(header.programVersion));
  PutBigEndian(file, 24, static_cast<std::uint32_t>(header.paramCount));
  const std::size_t nameLength = std::min<std::size_t>(header.programName.size(), kProgramNameField - 1);
  std::copy_n(header.programName.begin(), nameLength, file.begin() + 28);
  PutBigEndian(file, 56, static_cast<std::uint32_t>(chunk.Size()));
  std::copy_n(chunk.Data(), chunk.Size(), file.begin() + kProgramChunkStart);
  return file;
}

std::optional<ProgramFileContents> ReadProgramFile(std::span<const std::uint8_t> file, int programId, int paramCount) {
  // 56 bytes is the shortest file whose identity fields and whole name field can be read. The kind
  // tag at 8 is checked below.
  if (file.size() < kProgramParamsStart || !HasTag(file, 0, "CcnK") || GetBigEndian(file, 12) != kFormatVersion ||
      GetBigEndian(file, 16) != static_cast<std::uint32_t>(programId)) {
    return std::nullopt;
  }
  ProgramFileContents contents;
  const auto* name = reinterpret_cast<const char*>(file.data() + 28);
  contents.programName.assign(name, std::find(name, name + kProgramNameField, '\0'));

  if (HasTag(file, 8, "FPCh")) {
    int start = kProgramChunkStart;
    // HasTag checks the size first, so a file ending before byte 64 just has no marker. The length
    // field at start must still fit.
    if (HasTag(file, kProgramChunkStart, kStateMarker)) start += kStateMarkerLength;
    // The state's own length field must be there: a file cut short before it restores nothing.
    if (file.size() < static_cast<std::size_t>(start) + 4) return std::nullopt;
    contents.stateStart = start;
    return contents;
  }
  if (HasTag(file, 8, "FxCk")) {
    // Example: 3 parameters need bytes 56 to 67, so a file under 68 bytes gives nothing. A
    // negative paramCount reads no values.
    const std::size_t end = kProgramParamsStart + 4 * static_cast<std::size_t>(std::max(paramCount, 0));
    if (file.size() < end) return std::nullopt;
    for (std::size_t at = kProgramParamsStart; at < end; at += 4) {
      // The float's bits come straight from the big-endian word, so any stored value, NaN
      // included, passes through as it is.
      contents.normalizedValues.push_back(std::bit_cast<float>(GetBigEndian(file, at)));
    }
    return contents;
  }
  return std::nullopt;
}

}  // namespace qt
