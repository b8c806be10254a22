#include "platform/framework/IPluginBase.h"

#include <algorithm>
#include <string>

#include "platform/framework/NumberText.h"

namespace qt {

namespace {

constexpr const char* kUnfilledPresetName = "empty";
constexpr const char* kDefaultPresetName = "Empty";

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

bool IPluginBase::RestorePresetByName(std::string_view name) {
  if (name.empty()) return false;
  const auto slot = std::find_if(mPresets.begin(), mPresets.end(),
                                 [name](const PresetSlot& preset) { return preset.name == name; });
  if (slot == mPresets.end()) return false;
  if (!slot->filled) {
    FillPreset(*slot, name);
  } else if (ReadStateChunk(slot->state, 0) < 1) {
    return false;
  }
  mCurrentPreset = static_cast<int>(slot - mPresets.begin());
  SendAllParamValuesToEditor();
  return true;
}

void IPluginBase::SendParamValueToEditor(int paramIdx, double value, bool alreadyNormalized) {
  if (!IsParamIndex(paramIdx)) return;
  double normalized = value;
  if (!alreadyNormalized) {
    const IParam& param = ParamAt(paramIdx);
    normalized = std::clamp(ParamToNormalized(param, ConstrainParamValue(param, value)), 0.0, 1.0);
  }
  EvaluateJavaScript("SPVFD(" + std::to_string(paramIdx) + ", " + FixedText(normalized, 6) + ")");
}

void IPluginBase::SendAllParamValuesToEditor() {
  for (int i = 0; i < NParams(); ++i) SendParamValueToEditor(i, ParamValue(ParamAt(i)), false);
}

}  // namespace qt

