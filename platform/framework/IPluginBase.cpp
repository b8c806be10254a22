#include "platform/framework/IPluginBase.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/framework/NumberText.h"
#include "platform/framework/ProgramFile.h"
#include "platform/framework/ScriptFormat.h"
#include "platform/os/FileSystem.h"

namespace qt {

namespace {

constexpr const char* kUnfilledPresetName = "empty";
// A program file is about half a kilobyte; anything far larger is not ours.
constexpr long long kMaxProgramFileBytes = 1 << 20;
constexpr const char* kDefaultPresetName = "Empty";
// Preset names are short; a bank naming a longer one is not ours.
constexpr std::int32_t kMaxPresetNameBytes = 1024;

void OrderPair(int& minimum, int& maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
}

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

void IPluginBase::ApplyParamChange(int, ParamChangeSource, int) {}

void IPluginBase::SendLinkedParamToEditor(int, ParamChangeSource) {}

std::optional<IPluginBase::FollowerMove> IPluginBase::LinkedFollowerMove(int) const { return std::nullopt; }

void IPluginBase::AnnounceAllParams(ParamChangeSource source) {
  for (int i = 0; i < NParams(); ++i) {
    ApplyParamChange(i, source, -1);
    SendLinkedParamToEditor(i, source);
  }
}

int IPluginBase::ReadParamValuesFromChunk(const StateChunk& chunk, int startPos) {
  int position = startPos;
  for (int i = 0; i < NParams() && position >= 0; ++i) {
    double value = 0.0;
    if (chunk.ReadDouble(position, value)) {
      position += 8;
    } else {
      position = -1;
    }
    StoreParamValue(ParamAt(i), value);
  }
  AnnounceAllParams(kSourceRestore);
  return position;
}

void IPluginBase::DefaultParamValues() {
  for (int i = 0; i < NParams(); ++i) StoreParamValue(ParamAt(i), ParamAt(i).Default());
}

void IPluginBase::FillPreset(PresetSlot& slot, std::string_view name) {
  slot.name = std::string(name);
  slot.state.Clear();
  slot.filled = WriteStateChunk(slot.state);
}

void IPluginBase::FillFactoryPresets(const char* name, int count) {
  for (PresetSlot& slot : mPresets) {
    if (count <= 0) break;
    if (slot.filled) continue;
    FillPreset(slot, name != nullptr ? name : kDefaultPresetName);
    --count;
  }
}

void IPluginBase::EnsureFactoryPresets() { FillFactoryPresets(nullptr, NPresets()); }

bool IPluginBase::RestorePreset(int presetIdx) {
  if (!IsPresetIndex(presetIdx)) return false;
  PresetSlot& slot = mPresets[static_cast<std::size_t>(presetIdx)];
  if (!slot.filled) {
    FillPreset(slot, slot.name);
  } else if (ReadStateChunk(slot.state, 0) < 1) {
    return false;
  }
  mCurrentPreset = presetIdx;
  SendAllParamValuesToEditor();
  return true;
}

bool IPluginBase::RestorePresetByName(std::string_view name) {
  if (name.empty()) return false;
  const auto slot = std::find_if(mPresets.begin(), mPresets.end(),
                                 [name](const PresetSlot& preset) { return preset.name == name; });
  return slot != mPresets.end() && RestorePreset(static_cast<int>(slot - mPresets.begin()));
}

void IPluginBase::StoreStateInCurrentPreset() {
  if (!IsPresetIndex(mCurrentPreset)) return;
  PresetSlot& slot = mPresets[static_cast<std::size_t>(mCurrentPreset)];
  FillPreset(slot, slot.name);
}

void IPluginBase::RenameCurrentPreset(std::string_view name, std::size_t maxBytes) {
  if (IsPresetIndex(mCurrentPreset)) mPresets[static_cast<std::size_t>(mCurrentPreset)].name = name.substr(0, maxBytes);
}

void IPluginBase::WriteBankChunk(StateChunk& chunk) const {
  for (const PresetSlot& slot : mPresets) {
    chunk.AppendInt32(static_cast<std::int32_t>(slot.name.size()));
    chunk.Append(slot.name.data(), static_cast<int>(slot.name.size()));
    chunk.AppendInt32(slot.filled ? 1 : 0);
    if (slot.filled) chunk.Append(slot.state.Data(), slot.state.Size());
  }
}

int IPluginBase::ReadBankChunk(const StateChunk& chunk, int startPos) {
  int position = startPos;
  for (PresetSlot& slot : mPresets) {
    std::int32_t nameBytes = 0;
    std::int32_t filled = 0;
    if (!chunk.ReadInt32(position, nameBytes) || nameBytes < 0 || nameBytes > kMaxPresetNameBytes ||
        !chunk.Holds(static_cast<long long>(position) + 4, nameBytes) ||
        !chunk.ReadInt32(position + 4 + nameBytes, filled) || (filled != 0 && filled != 1)) {
      return -1;
    }
    slot.name.assign(reinterpret_cast<const char*>(chunk.Data()) + position + 4, static_cast<std::size_t>(nameBytes));
    position += 8 + nameBytes;
    if (filled == 1) {
      position = ReadStateChunk(chunk, position);
      FillPreset(slot, slot.name);
      if (position < 0 || position > chunk.Size()) return -1;
    }
  }
  if (IsPresetIndex(mCurrentPreset) && mPresets[static_cast<std::size_t>(mCurrentPreset)].filled) {
    ReadStateChunk(mPresets[static_cast<std::size_t>(mCurrentPreset)].state, 0);
  }
  return position;
}

bool IPluginBase::SaveProgramFile(const std::string& path) {
  if (path.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  StateChunk chunk;
  AppendProgramDataHeader(chunk);
  WriteStateChunk(chunk);
  ProgramFileHeader header;
  header.programId = mConfig.productCode;
  header.programVersion = ProgramVersion(mConfig.versionCode);
  header.paramCount = NParams();
  if (IsPresetIndex(mCurrentPreset)) header.programName = mPresets[static_cast<std::size_t>(mCurrentPreset)].name;
  const std::vector<std::uint8_t> bytes = BuildProgramFile(header, chunk);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return true;
}

bool IPluginBase::LoadProgramFile(const std::string& path) {
  if (path.empty()) return false;
  const long long size = RegularFileSize(path);
  if (size < 0 || size > kMaxProgramFileBytes) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::optional<ProgramFileContents> contents = ReadProgramFile(bytes, mConfig.productCode, NParams());
  if (!contents) return false;

  if (contents->stateStart) {
    StateChunk chunk;
    chunk.Append(bytes.data(), static_cast<int>(bytes.size()));
    ReadStateChunk(chunk, *contents->stateStart);
  } else {
    for (int i = 0; i < NParams(); ++i) {
      IParam& param = ParamAt(i);
      StoreParamValue(param, ParamFromNormalized(param, contents->normalizedValues[static_cast<std::size_t>(i)]));
    }
  }
  if (IsPresetIndex(mCurrentPreset)) {
    PresetSlot& slot = mPresets[static_cast<std::size_t>(mCurrentPreset)];
    FillPreset(slot, contents->programName.empty() ? slot.name : contents->programName);
    ReadStateChunk(slot.state, 0);
  }
  SendAllParamValuesToEditor();
  return true;
}

std::vector<std::string> IPluginBase::FactoryPresetNames() const {
  std::vector<std::string> names;
  for (const PresetSlot& slot : mPresets) names.push_back(slot.name);
  return names;
}

void IPluginBase::WriteParamDescription(int paramIdx, std::string& target) const {
  if (!IsParamIndex(paramIdx)) return;
  const IParam& param = ParamAt(paramIdx);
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
    SendControlMsgToEditor(i, kParamDescriptionMsgTag, static_cast<int>(description.size()), description.data());
  }
  SendEditorStartupState();
}

void IPluginBase::SendParamValueToEditor(int paramIdx, double value, bool alreadyNormalized) {
  if (!IsParamIndex(paramIdx)) return;
  double normalized = value;
  if (!alreadyNormalized) {
    const IParam& param = ParamAt(paramIdx);
    normalized = std::clamp(ParamToNormalized(param, ConstrainParamValue(param, value)), 0.0, 1.0);
  }
  std::string script;
  if (FormatScript(script, "SPVFD(%i, %f)", {paramIdx, normalized})) EvaluateJavaScript(script);
}

void IPluginBase::SendAllParamValuesToEditor() {
  for (int i = 0; i < NParams(); ++i) SendParamValueToEditor(i, ParamValue(ParamAt(i)), false);
}

}  // namespace qt

