// libFuzzer target for the user preset files: any bytes as a program file in the user folder,
// loaded as the page's "load user preset" does. A refused file changes nothing; a loaded one leaves
// a complete state with every parameter in range.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/FuzzInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qt::fuzz::Instance instance;
  static const std::string path = instance.dataHome + "/input.fxp";

  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  qt::StateChunk before;
  instance.effect->WriteStateChunk(before);
  if (!instance.effect->LoadProgramFile(path)) {
    qt::StateChunk after;
    instance.effect->WriteStateChunk(after);
    if (after.Size() != before.Size() || !std::equal(after.Data(), after.Data() + after.Size(), before.Data())) {
      qt::fuzz::Fail("a refused program file changed the state");
    }
  }
  qt::fuzz::CheckWrittenState(*instance.effect);
  instance.effect->ClearRecords();
  return 0;
}
