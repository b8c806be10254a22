#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/StateChunk.h"

namespace qt {

// The program file a user preset is kept in: the published VST 2 program format, big-endian header.
//   0 "CcnK"   4 file length (chunk length + 60)   8 kind   12 format version 1   16 program ID
//   20 program version   24 parameter count   28 program name (27 bytes, zero-filled, 28 in all)
//   56 kind "FPCh": chunk length, then the chunk from 60 / kind "FxCk": one float per parameter.
struct ProgramFileHeader {
  int programId = 0;       // the plug-in's product code
  int programVersion = 0;  // major x 10000 + minor x 100 + patch
  int paramCount = 0;
  std::string programName;  // cut to 27 bytes
};

inline constexpr int kProgramNameField = 28;
inline constexpr int kProgramChunkStart = 60;
inline constexpr int kProgramParamsStart = 56;

// A whole "FPCh" file holding chunk.
std::vector<std::uint8_t> BuildProgramFile(const ProgramFileHeader& header, const StateChunk& chunk);

// What a loader may take from a file of this plug-in (program ID and format version checked; the
// length fields, the program version and the parameter count are not): nothing when the file is
// not a program file of this plug-in or ends inside the fields its kind needs.
struct ProgramFileContents {
  std::string programName;  // up to its first zero byte
  // "FPCh": where the state starts in the file (after a "tffp" marker and its version, when present).
  std::optional<int> stateStart;
  // "FxCk": every parameter's normalised value, in index order.
  std::vector<float> normalizedValues;
};
std::optional<ProgramFileContents> ReadProgramFile(std::span<const std::uint8_t> file, int programId,
                                                   int paramCount);

// Program data, as a program file and a VST 2 program chunk hold it: "tffp", the little-endian int32
// 0x10000, then the state. Appends that header.
void AppendProgramDataHeader(StateChunk& chunk);
// Where the state starts in program data from a host: 8 after the whole header, -1 when the data
// begins with "tffp" but ends inside the header, 0 when it has no header.
int ProgramDataStateStart(const StateChunk& chunk);

// The program version of a version code 0x00MMmmpp.
int ProgramVersion(int versionCode);

}  // namespace qt
