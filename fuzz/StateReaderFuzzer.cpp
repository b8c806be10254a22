// libFuzzer target for the state reader. The first four input bytes choose the start position (a
// few negative ones included), the rest is the chunk. A refused chunk changes nothing; whatever
// ReadStateChunk made of it, the state the instance writes next must be a complete state text
// holding every parameter inside its range, and reading that text back must consume it whole.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzInstance.h"

namespace {

constexpr std::size_t kStartFieldSize = 4;
constexpr std::uint32_t kStartPositions = 24;
constexpr int kLowestStart = -8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qt::fuzz::Instance instance;

  int startPos = 0;
  if (size >= kStartFieldSize) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, kStartFieldSize);
    startPos = static_cast<int>(raw % kStartPositions) + kLowestStart;
    data += kStartFieldSize;
    size -= kStartFieldSize;
  }
  qt::StateChunk chunk;
  chunk.Append(data, static_cast<int>(size));

  const std::vector<std::uint8_t> before = qt::fuzz::WrittenState(*instance.effect);
  const int end = instance.effect->ReadStateChunk(chunk, startPos);
  if (end < 0 && qt::fuzz::WrittenState(*instance.effect) != before) qt::fuzz::Fail("a refused state changed values");
  if (end > chunk.Size() || (end >= 0 && end <= startPos)) qt::fuzz::Fail("a restored state ends outside the chunk");
  qt::fuzz::CheckWrittenState(*instance.effect);
  instance.effect->ClearRecords();  // the in-process host keeps every notice; keep memory flat
  return 0;
}
