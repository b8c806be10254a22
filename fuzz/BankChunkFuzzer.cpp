// libFuzzer target for the chunks a VST 2 host hands back: any bytes read as a bank chunk, from
// where the program data header says the bank starts. A refused bank changes no slot and no value.
// Whatever the bank made of the preset slots, each still holds a name, a filled slot a state that
// reads back whole, and the instance a complete state with every parameter in range.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzInstance.h"
#include "platform/framework/ProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qt::fuzz::Instance instance;

  qt::StateChunk chunk;
  chunk.Append(data, static_cast<int>(size));
  const int start = qt::ProgramDataStateStart(chunk);
  qt::StateChunk bankBefore;
  instance.effect->WriteBankChunk(bankBefore);
  const std::vector<std::uint8_t> stateBefore = qt::fuzz::WrittenState(*instance.effect);
  const int end = start < 0 ? -1 : instance.effect->ReadBankChunk(chunk, start);
  if (end > chunk.Size()) qt::fuzz::Fail("the bank reader went past the chunk");
  if (end < 0) {
    qt::StateChunk bankAfter;
    instance.effect->WriteBankChunk(bankAfter);
    if (bankAfter.Size() != bankBefore.Size() ||
        !std::equal(bankAfter.Data(), bankAfter.Data() + bankAfter.Size(), bankBefore.Data()) ||
        qt::fuzz::WrittenState(*instance.effect) != stateBefore) {
      qt::fuzz::Fail("a refused bank changed a slot or a value");
    }
  }

  for (int i = 0; i < instance.effect->NPresets(); ++i) {
    const qt::PresetSlot slot = instance.effect->PresetAt(i);
    if (slot.filled && instance.effect->ReadStateChunk(slot.state, 0) != slot.state.Size()) {
      qt::fuzz::Fail("a preset slot holds a state that does not read back whole");
    }
  }
  qt::fuzz::CheckWrittenState(*instance.effect);
  instance.effect->ClearRecords();
  return 0;
}
