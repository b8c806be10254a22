// The VST 2 dispatcher: what the host asks of the instance through the record, opcode by opcode.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/framework/ProgramFile.h"
#include "platform/os/ThreadIds.h"
#include "platform/vst2/IPlugVST2.h"

namespace qt {

namespace {

// A saved state is about half a kilobyte; anything far larger is not ours.
constexpr std::intptr_t kMaxChunkBytes = 1 << 24;
// Host threads whose chunk buffers are kept without looking whether they still run.
constexpr std::size_t kChunkThreadsKept = 8;

// Copies text into a host buffer of size bytes, cut to fit and always terminated.
void CopyText(std::string_view text, char* target, std::size_t size) {
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

// A host's text, read up to its terminator or limit bytes, whichever comes first.
std::string_view HostText(const char* text, std::size_t limit) {
  return {text, static_cast<std::size_t>(std::find(text, text + limit, '\0') - text)};
}

}  // namespace

std::intptr_t IPlugVST2::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                  float opt) {
  using namespace vst2;
  auto* text = static_cast<char*>(ptr);
  switch (opcode) {
    case kOpOpen: Open(); return 0;
    case kOpClose: Close(); return 1;  // nothing of the instance is left

    case kOpSetProgram: {
      if (!IsPresetIndex(static_cast<int>(value)) || value != static_cast<int>(value)) return 0;
      StoreStateInCurrentPreset();  // switching back finds the values as they were left
      // The host chose the program: the followers it moves are no edits to record.
      const ThreadMark::Scope restoring(mRestoreThread);
      RestorePreset(static_cast<int>(value));
      return 0;
    }
    case kOpGetProgram: return CurrentPresetIdx();
    case kOpSetProgramName:
      if (text == nullptr) return 0;
      RenameCurrentPreset(HostText(text, kProgramNameSize), kProgramNameSize - 1);
      return 0;
    case kOpGetProgramName:
      if (text == nullptr || !IsPresetIndex(CurrentPresetIdx())) return 0;
      CopyText(PresetName(CurrentPresetIdx()), text, kProgramNameSize);
      return 1;
    case kOpGetProgramNameIndexed:
      if (text == nullptr || !IsPresetIndex(index)) return 0;
      CopyText(PresetName(index), text, kProgramNameSize);
      return 1;

    case kOpGetParamLabel:
    case kOpGetParamDisplay:
    case kOpGetParamName: return WriteParamText(opcode, index, text);
    case kOpCanBeAutomated: return IsParamIndex(index) && ParamAt(index).CanAutomate() ? 1 : 0;
    case kOpString2Parameter:
      if (text == nullptr) return IsParamIndex(index) ? 1 : 0;  // the host asks whether texts are taken
      return SetParamFromText(index, text) ? 1 : 0;

    case kOpSetSampleRate:
      SetSampleRate(static_cast<double>(opt));
      ConfigureOversampling();
      return 0;
    case kOpSetBlockSize:
      // Without the memory for the new size, processing keeps the size it had.
      SetUpProcessing(SampleRate(), static_cast<int>(std::clamp<std::intptr_t>(value, 0, kMaxBlockSize)));
      return 0;
    case kOpMainsChanged:
      if (value == 0) ResetProcessing();
      return 0;
    case kOpSetSpeakerArrangement: return SetSpeakerArrangement(reinterpret_cast<const void*>(value), ptr) ? 1 : 0;
    case kOpSetBypass: mHostBypass.Store(value != 0); return 1;
    case kOpSetProcessPrecision: return value == 0 || value == 1 ? 1 : 0;
    case kOpGetTailSize: return TailLength();

    case kOpGetChunk: return GetChunk(index != 0, static_cast<void**>(ptr));
    case kOpSetChunk: return SetChunk(index != 0, ptr, value) ? 1 : 0;

    case kOpEditGetRect: return GetEditorRect(ptr);
    case kOpEditOpen: return OpenEditorWindow(ptr) ? 1 : 0;
    case kOpEditClose: CloseEditorWindow(); return 1;
    case kOpEditIdle:
      FollowHostWindow();
      mHostCalls.RunQueued();
      return 1;

    case kOpGetEffectName:
      if (text == nullptr) return 0;
      CopyText(Config().effectName, text, kNameSize);
      return 1;
    case kOpGetVendorString:
      if (text == nullptr) return 0;
      CopyText(Config().makerName, text, kVendorTextSize);
      return 1;
    case kOpGetProductString:
      if (text == nullptr) return 0;
      CopyText(Config().productName, text, kVendorTextSize);
      return 1;
    case kOpGetVendorVersion: return mRecord.version;
    case kOpGetPlugCategory: return kCategoryEffect;
    case kOpGetVstVersion: return kInterfaceVersion;
    case kOpCanDo: return text != nullptr ? CanDo(text) : 0;
    default: return 0;
  }
}

void IPlugVST2::Open() {
  char product[vst2::kVendorTextSize] = {};
  CallHost(vst2::kHostGetProductString, 0, 0, product);
  SetHost(HostText(product, sizeof product));
  {
    // The defaults the host reads anyway: their followers reach it as plain values, not edits.
    const ThreadMark::Scope hostCall(mHostSetThread);
    AnnounceAllParams(kSourceAnnouncement);
  }
  mOpened.store(true, std::memory_order_release);
}

// The host frees what it keeps for us once this returns: none of our calls begins any more, and our
// editor thread's call under way ends first, or, held in the host past the close's bound, returns
// later into the record and the instance, which the task making it keeps alive (a task of ours
// that holds the instance ends it). The instance goes whatever its editor's end throws.
void IPlugVST2::Close() {
  try {
    CloseEditorWindow();
  } catch (...) {
    // Memory that cannot be had: the editor is ended with the instance's editor work instead.
  }
  mHostCalls.CloseInstance();
  Release();
}

std::intptr_t IPlugVST2::WriteParamText(std::int32_t opcode, int paramIdx, char* text) const {
  if (text == nullptr || !IsParamIndex(paramIdx)) return 0;
  const IParam& param = ParamAt(paramIdx);
  switch (opcode) {
    case vst2::kOpGetParamLabel: CopyText(param.Label(), text, vst2::kParamTextSize); break;
    case vst2::kOpGetParamDisplay: CopyText(ParamDisplayText(param, param.Value()), text, vst2::kParamTextSize); break;
    default: CopyText(param.Name(), text, vst2::kParamTextSize); break;
  }
  return 1;
}

bool IPlugVST2::SetParamFromText(int paramIdx, const char* text) {
  if (!IsParamIndex(paramIdx)) return false;
  // Hosts hand in short texts; a longer one is cut where no parameter text reaches.
  const std::optional<double> value = ParamValueFromText(ParamAt(paramIdx), HostText(text, 256));
  if (!value) return false;
  SetParamFromHost(paramIdx, *value);
  return true;
}

// A program chunk is the program data header and the state; a bank chunk is the header and every
// preset slot, the current one first brought up to date.
std::intptr_t IPlugVST2::GetChunk(bool program, void** data) {
  if (data == nullptr) return 0;
  const int thread = CurrentThreadId();
  const std::lock_guard lock(mChunkMutex);
  // A thread that has ended reads nothing any more: past the few threads a host asks from, the
  // buffers of those that ended go.
  if (mHandedChunks.size() >= kChunkThreadsKept) {
    std::erase_if(mHandedChunks, [thread](const HandedChunks& handed) {
      return handed.thread != thread && !ThreadStillRuns(handed.thread);
    });
  }
  auto mine = std::find_if(mHandedChunks.begin(), mHandedChunks.end(),
                           [thread](const HandedChunks& handed) { return handed.thread == thread; });
  if (mine == mHandedChunks.end()) mine = mHandedChunks.insert(mine, {thread, {}, {}});
  StateChunk& chunk = program ? mine->program : mine->bank;
  chunk.Clear();
  AppendProgramDataHeader(chunk);
  if (program) {
    if (!WriteStateChunk(chunk)) return 0;
  } else {
    StoreStateInCurrentPreset();
    WriteBankChunk(chunk);
  }
  *data = chunk.Data();
  return chunk.Size();
}

bool IPlugVST2::SetChunk(bool program, const void* data, std::intptr_t size) {
  if (data == nullptr || size <= 0 || size > kMaxChunkBytes) return false;
  StateChunk chunk;
  chunk.Append(data, static_cast<int>(size));
  const int start = ProgramDataStateStart(chunk);
  int end = -1;
  {
    // The host restores its own record of the values: link followers are not reported back.
    const ThreadMark::Scope restoring(mRestoreThread);
    if (program) {
      end = ReadStateChunk(chunk, start);
      if (end >= 0) StoreStateInCurrentPreset();
    } else {
      end = start < 0 ? -1 : ReadBankChunk(chunk, start);
    }
  }
  if (end < 0) return false;
  SendAllParamValuesToEditor();
  return true;
}

// Mono or stereo, the same on both sides.
bool IPlugVST2::SetSpeakerArrangement(const void* inputs, const void* outputs) {
  if (inputs == nullptr || outputs == nullptr) return false;
  vst2::SpeakerArrangementHead in{};
  vst2::SpeakerArrangementHead out{};
  std::memcpy(&in, inputs, sizeof in);
  std::memcpy(&out, outputs, sizeof out);
  if (in.numChannels != out.numChannels || in.numChannels < 1 || in.numChannels > mRecord.numInputs) return false;
  for (const ChannelIoConfig& io : ChannelIoConfigs()) {
    if (io.inputs == in.numChannels && io.outputs == out.numChannels) {
      mChannels.Store(in.numChannels);
      return true;
    }
  }
  return false;
}

std::intptr_t IPlugVST2::CanDo(const char* text) const {
  const std::string_view asked = HostText(text, 64);
  for (const std::string_view yes : {"plugAsChannelInsert", "plugAsSend", "1in1out", "2in2out", "bypass"}) {
    if (asked == yes) return 1;
  }
  for (const std::string_view no : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                    "receiveVstTimeInfo", "offline", "midiProgramNames"}) {
    if (asked == no) return -1;
  }
  return 0;
}

}  // namespace qt
