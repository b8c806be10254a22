/*
 * Implements the plug-in core's parameter state and preset slots. A state is parsed by the
 * effect's ParseStateChunk, its values are stored under mPresetMutex by RestoreStateValues, and
 * then every parameter is announced with the lock released. Preset slots are filled by capturing
 * WriteStateChunk output and restored by reading that chunk back. A bank is parsed whole into a
 * local copy before any slot changes. Program files take the same parse-then-restore path, either
 * from an embedded state or from normalised values. Parameter descriptions and values reach the
 * editor page as JSON text and formatted script calls.
 */
#include "platform/framework/IPluginBase.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/framework/NumberText.h"
#include "platform/framework/ProgramFile.h"
#include "platform/framework/ScriptFormat.h"
#include "platform/os/FileSystem.h"

namespace qt {

namespace {

// Name of every slot at construction, before it is filled.
constexpr const char* kUnfilledPresetName = "empty";
// A program file is about half a kilobyte; anything far larger is not ours.
constexpr long long kMaxProgramFileBytes = 1 << 20;
// Name FillFactoryPresets gives a slot when the caller passes no name.
constexpr const char* kDefaultPresetName = "Empty";
// Preset names are short; a bank naming a longer one is not ours.
constexpr std::int32_t kMaxPresetNameBytes = 1024;

void OrderPair(int& minimum, int& maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
}

// Negative counts become 0, so the array and slot vector sizes below never wrap. A reversed pair
// such as min width 800 and max width 400 is swapped to 400..800.
PluginConfig OrderedCopy(const PluginConfig& config) {
  PluginConfig copy = config;
  copy.paramCount = std::max(0, copy.paramCount);
  copy.presetCount = std::max(0, copy.presetCount);
  OrderPair(copy.minEditorWidth, copy.maxEditorWidth);
  OrderPair(copy.minEditorHeight, copy.maxEditorHeight);
  return copy;
}

}  // namespace

IPluginBase::IPluginBase(const PluginConfig& config)
    : mConfig(OrderedCopy(config)),
      mChannelIoConfigs(ParseChannelIo(mConfig.channelIo)),
      mParams(std::make_unique<IParam[]>(static_cast<std::size_t>(mConfig.paramCount))),
      mPresets(static_cast<std::size_t>(mConfig.presetCount)) {
  for (PresetSlot& slot : mPresets) slot.name = kUnfilledPresetName;
}

// The three notices below default to doing nothing, so a plug-in without linked parameters or
// processing hooks needs no override.
void IPluginBase::ApplyParamChange(int, ParamChangeSource, int) {}

void IPluginBase::SendLinkedParamToEditor(int, ParamChangeSource) {}

std::optional<IPluginBase::FollowerMove> IPluginBase::LinkedFollowerMove(int) const { return std::nullopt; }

void IPluginBase::AnnounceAllParams(ParamChangeSource source) {
  for (int i = 0; i < NParams(); ++i) {
    // A sample offset of -1 marks a change that does not belong to a position inside a block.
    ApplyParamChange(i, source, -1);
    SendLinkedParamToEditor(i, source);
  }
}

int IPluginBase::ReadStateChunk(const StateChunk& chunk, int startPos) {
  const std::optional<StateValues> state = ParseStateChunk(chunk, startPos);
  if (!state) return -1;
  RestoreStateValues(*state);
  return state->end;
}

void IPluginBase::RestoreStateValues(const StateValues& state) {
  {
    // A slot filled meanwhile holds all of this state's values or none of them.
    const std::lock_guard lock(mPresetMutex);
    // Values past NParams are ignored, and parameters past the state's length keep their values.
    // An entry without a value also leaves its parameter as it was.
    const std::size_t count = std::min(state.values.size(), static_cast<std::size_t>(NParams()));
    for (std::size_t i = 0; i < count; ++i) {
      if (state.values[i]) StoreParamValue(ParamAt(static_cast<int>(i)), *state.values[i]);
    }
  }
  AnnounceAllParams(kSourceRestore);
}

std::optional<StateValues> IPluginBase::ReadParamValuesFromChunk(const StateChunk& chunk, int startPos) const {
  if (startPos < 0) return std::nullopt;
  StateValues state;
  int position = startPos;
  // Each parameter takes 8 bytes, so three parameters read from position 0 end at 24.
  for (int i = 0; i < NParams(); ++i, position += 8) {
    const IParam& param = ParamAt(i);
    double value = 0.0;
    // The negated range test also refuses NaN. A stepped parameter's value must survive
    // ConstrainParamValue unchanged, so 2.5 on an integer step is refused.
    if (!chunk.ReadDouble(position, value) || !(value >= param.Minimum() && value <= param.Maximum()) ||
        (param.IsStepped() && ConstrainParamValue(param, value) != value)) {
      return std::nullopt;
    }
    state.values.emplace_back(value);
  }
  state.end = position;
  return state;
}

void IPluginBase::DefaultParamValues() {
  const std::lock_guard lock(mPresetMutex);  // stored as one, like a restore's values
  for (int i = 0; i < NParams(); ++i) StoreParamValue(ParamAt(i), ParamAt(i).Default());
}

PresetSlot IPluginBase::PresetAt(int presetIdx) const {
  const std::lock_guard lock(mPresetMutex);
  // No range check here: the caller must pass a valid index.
  return mPresets[static_cast<std::size_t>(presetIdx)];
}

std::string IPluginBase::PresetName(int presetIdx) const {
  if (!IsPresetIndex(presetIdx)) return {};
  const std::lock_guard lock(mPresetMutex);
  return mPresets[static_cast<std::size_t>(presetIdx)].name;
}

int IPluginBase::CurrentPresetIdx() const {
  const std::lock_guard lock(mPresetMutex);
  return mCurrentPreset;
}

std::optional<StateChunk> IPluginBase::FilledState(int presetIdx) const {
  const std::lock_guard lock(mPresetMutex);
  // A slot that was never filled yields nothing, even though it holds a name.
  if (!IsPresetIndex(presetIdx) || !mPresets[static_cast<std::size_t>(presetIdx)].filled) return std::nullopt;
  return mPresets[static_cast<std::size_t>(presetIdx)].state;
}

void IPluginBase::FillPreset(PresetSlot& slot, std::string_view name) {
  slot.name = std::string(name);
  slot.state.Clear();
  slot.filled = WriteStateChunk(slot.state);
}

void IPluginBase::FillFactoryPresets(const char* name, int count) {
  const std::lock_guard lock(mPresetMutex);
  for (PresetSlot& slot : mPresets) {
    // Filled slots are skipped without using up count, so count limits how many slots get filled,
    // not how many are visited.
    if (count <= 0) break;
    if (slot.filled) continue;
    FillPreset(slot, name != nullptr ? name : kDefaultPresetName);
    --count;
  }
}

// A count of NPresets is enough to reach every slot.
void IPluginBase::EnsureFactoryPresets() { FillFactoryPresets(nullptr, NPresets()); }

bool IPluginBase::RestorePreset(int presetIdx) {
  if (!IsPresetIndex(presetIdx)) return false;
  // The slot's state is copied out: the restore applies the values, which may tell the host, so
  // it runs without the lock.
  std::optional<StateChunk> state;
  {
    const std::lock_guard lock(mPresetMutex);
    PresetSlot& slot = SlotAt(presetIdx);
    // The state is copied so that it can be restored after the lock is released. Restoring applies
    // parameters and may call back into the host.
    if (slot.filled) {
      state = slot.state;
    } else {
      // An unfilled slot captures the current parameter values instead of changing them, so it
      // becomes current at once.
      FillPreset(slot, slot.name);
      mCurrentPreset = presetIdx;
    }
  }
  if (state) {
    // A refused state returns before mCurrentPreset moves, which leaves the current preset as it
    // was.
    if (ReadStateChunk(*state, 0) < 1) return false;
    const std::lock_guard lock(mPresetMutex);
    mCurrentPreset = presetIdx;
  }
  SendAllParamValuesToEditor();
  return true;
}

bool IPluginBase::RestorePresetByName(std::string_view name) {
  // An empty name is refused before the search, even if some slot's name is empty.
  if (name.empty()) return false;
  const std::vector<std::string> names = FactoryPresetNames();
  const auto found = std::find(names.begin(), names.end(), name);
  // FactoryPresetNames lists slots in slot order, so the match's offset is the slot index; the
  // first match wins.
  return found != names.end() && RestorePreset(static_cast<int>(found - names.begin()));
}

void IPluginBase::StoreStateInCurrentPreset() {
  const std::lock_guard lock(mPresetMutex);
  // Does nothing when the current index lies outside the slots, which is always the case when
  // there are no slots.
  if (!IsPresetIndex(mCurrentPreset)) return;
  PresetSlot& slot = SlotAt(mCurrentPreset);
  FillPreset(slot, slot.name);
}

void IPluginBase::RenameCurrentPreset(std::string_view name, std::size_t maxBytes) {
  const std::lock_guard lock(mPresetMutex);
  if (IsPresetIndex(mCurrentPreset)) SlotAt(mCurrentPreset).name = name.substr(0, maxBytes);
}

void IPluginBase::WriteBankChunk(StateChunk& chunk) const {
  const std::lock_guard lock(mPresetMutex);
  for (const PresetSlot& slot : mPresets) {
    // Each slot is written as its name length, the name bytes, a filled flag and, for a filled
    // slot, the raw state bytes.
    chunk.AppendInt32(static_cast<std::int32_t>(slot.name.size()));
    chunk.Append(slot.name.data(), static_cast<int>(slot.name.size()));
    chunk.AppendInt32(slot.filled ? 1 : 0);
    if (slot.filled) chunk.Append(slot.state.Data(), slot.state.Size());
  }
}

int IPluginBase::ReadBankChunk(const StateChunk& chunk, int startPos) {
  struct BankSlot {
    std::string name;
    std::optional<StateValues> state;  // a filled slot's
  };
  // Every slot is parsed into this local copy first, so a bank that fails partway changes nothing.
  std::vector<BankSlot> bank;
  int position = startPos;
  for (int i = 0; i < NPresets(); ++i) {
    std::int32_t nameBytes = 0;
    std::int32_t filled = 0;
    // Each check bounds the next read: the name length must lie in 0..1024, the name bytes must be
    // inside the chunk, and the flag must be exactly 0 or 1.
    if (!chunk.ReadInt32(position, nameBytes) || nameBytes < 0 || nameBytes > kMaxPresetNameBytes ||
        !chunk.Holds(static_cast<long long>(position) + 4, nameBytes) ||
        !chunk.ReadInt32(position + 4 + nameBytes, filled) || (filled != 0 && filled != 1)) {
      return -1;
    }
    BankSlot& slot = bank.emplace_back();
    slot.name.assign(reinterpret_cast<const char*>(chunk.Data()) + position + 4, static_cast<std::size_t>(nameBytes));
    // For the name "Lead", the name length and the flag take 8 bytes and the name takes 4, so the
    // next field starts 12 bytes on.
    position += 8 + nameBytes;
    if (filled == 1) {
      slot.state = ParseStateChunk(chunk, position);
      // The effect's parser must end within the chunk and not before where it began; otherwise the
      // bank is refused.
      if (!slot.state || slot.state->end < position || slot.state->end > chunk.Size()) return -1;
      position = slot.state->end;
    }
  }

  // Each filled slot's values are restored without the lock, because restoring announces
  // parameters. The slot then captures them through FillPreset, so its state is rewritten by
  // WriteStateChunk. An unfilled one takes only the name and keeps whatever state it already had.
  for (int i = 0; i < NPresets(); ++i) {
    const BankSlot& read = bank[static_cast<std::size_t>(i)];
    if (read.state) RestoreStateValues(*read.state);
    const std::lock_guard lock(mPresetMutex);
    PresetSlot& slot = SlotAt(i);
    slot.name = read.name;
    if (read.state) FillPreset(slot, slot.name);
  }
  // Parameters otherwise end on the last filled slot; rereading the current slot's state brings
  // them to the current preset. When that slot is unfilled, they stay on the last filled slot.
  if (const std::optional<StateChunk> current = FilledState(CurrentPresetIdx())) ReadStateChunk(*current, 0);
  return position;
}

bool IPluginBase::SaveProgramFile(const std::string& path) {
  if (path.empty()) return false;
  StateChunk chunk;
  // The program-data header goes first, then the state as WriteStateChunk writes it.
  AppendProgramDataHeader(chunk);
  WriteStateChunk(chunk);
  ProgramFileHeader header;
  header.programId = mConfig.productCode;
  header.programVersion = ProgramVersion(mConfig.versionCode);
  header.paramCount = NParams();
  header.programName = PresetName(CurrentPresetIdx());
  return ReplaceFileContents(path, BuildProgramFile(header, chunk));
}

bool IPluginBase::LoadProgramFile(const std::string& path) {
  if (path.empty()) return false;
  const long long size = RegularFileSize(path);
  // A negative size is refused, as is anything over 1,048,576 bytes. The file is never read into
  // memory beyond that.
  if (size < 0 || size > kMaxProgramFileBytes) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::optional<ProgramFileContents> contents = ReadProgramFile(bytes, mConfig.productCode, NParams());
  if (!contents) return false;

  std::optional<StateValues> state;
  if (contents->stateStart) {
    StateChunk chunk;
    // The whole file is copied into the chunk, so stateStart is a file offset.
    chunk.Append(bytes.data(), static_cast<int>(bytes.size()));
    state = ParseStateChunk(chunk, *contents->stateStart);
  } else {
    state.emplace();
    for (int i = 0; i < NParams(); ++i) {
      const double normalized = contents->normalizedValues[static_cast<std::size_t>(i)];
      // The negated test refuses NaN as well as values outside 0..1.
      if (!(normalized >= 0.0 && normalized <= 1.0)) return false;
      state->values.emplace_back(ParamFromNormalized(ParamAt(i), normalized));
    }
  }
  if (!state) return false;
  RestoreStateValues(*state);

  std::optional<StateChunk> current;
  {
    const std::lock_guard lock(mPresetMutex);
    if (IsPresetIndex(mCurrentPreset)) {
      PresetSlot& slot = SlotAt(mCurrentPreset);
      // An empty program name keeps the slot's own name.
      FillPreset(slot, contents->programName.empty() ? slot.name : contents->programName);
      current = slot.state;
    }
  }
  // The slot's fresh state is read back outside the lock, so the parameters end on exactly what
  // the slot now holds.
  if (current) ReadStateChunk(*current, 0);
  SendAllParamValuesToEditor();
  return true;
}

std::vector<std::string> IPluginBase::FactoryPresetNames() const {
  const std::lock_guard lock(mPresetMutex);
  std::vector<std::string> names;
  for (const PresetSlot& slot : mPresets) names.push_back(slot.name);
  return names;
}

void IPluginBase::WriteParamDescription(int paramIdx, std::string& target) const {
  if (!IsParamIndex(paramIdx)) return;
  const IParam& param = ParamAt(paramIdx);
  // Every number is written with six decimals.
  const auto number = [](double value) { return FixedText(value, 6); };
  target += "{";
  target += "\"id\":" + std::to_string(paramIdx) + ", ";
  target += "\"name\":\"" + param.Name() + "\", ";
  switch (param.Type()) {
    case ParamType::kBool: target += "\"type\":\"bool\", "; break;
    case ParamType::kInt: target += "\"type\":\"int\", "; break;
    case ParamType::kEnum: target += "\"type\":\"enum\", "; break;
    case ParamType::kDouble: target += "\"type\":\"float\", "; break;
    case ParamType::kNone: break;
  }
  target += "\"min\":" + number(param.Minimum()) + ", ";
  target += "\"max\":" + number(param.Maximum()) + ", ";
  target += "\"default\":" + number(param.Default()) + ", ";
  target += "\"step\":" + number(param.Step()) + ", ";
  target += "\"rate\":\"control\",";
  target += "\"displayType\":" + std::to_string(static_cast<int>(param.Shape())) + ",";
  // A value shown by its own text needs no unit.
  const std::vector<std::string>& texts = param.DisplayTexts();
  // Display texts are indexed by the truncated value. For a value of 2.7 with three texts,
  // texts[2] is used; when it is non-empty, the label is left out.
  const double whole = std::trunc(param.Value());
  const bool shownByText = whole >= 0.0 && whole < static_cast<double>(texts.size()) &&
                           !texts[static_cast<std::size_t>(whole)].empty();
  target += "\"label\":\"" + (shownByText ? std::string() : param.Label()) + "\"";
  target += "}";
}

void IPluginBase::SendParamDescriptions() {
  for (int i = 0; i < NParams(); ++i) {
    std::string description;
    WriteParamDescription(i, description);
    // One message per parameter, tagged as a description, carrying the JSON text's bytes.
    SendControlMsgToEditor(i, kParamDescriptionMsgTag, static_cast<int>(description.size()), description.data());
  }
  SendEditorStartupState();
}

void IPluginBase::SendParamValueToEditor(int paramIdx, double value, bool alreadyNormalized) {
  if (!IsParamIndex(paramIdx)) return;
  double normalized = value;
  if (!alreadyNormalized) {
    const IParam& param = ParamAt(paramIdx);
    // The value is first put on its step and range, then mapped through the parameter's shape,
    // then clamped so the page never sees a value outside 0..1.
    normalized = std::clamp(ParamToNormalized(param, ConstrainParamValue(param, value)), 0.0, 1.0);
  }
  std::string script;
  // The script runs only when formatting succeeded.
  if (FormatScript(script, "SPVFD(%i, %f)", {paramIdx, normalized})) EvaluateJavaScript(script);
}

void IPluginBase::SendAllParamValuesToEditor() {
  for (int i = 0; i < NParams(); ++i) SendParamValueToEditor(i, ParamValue(ParamAt(i)), false);
}

}  // namespace qt

