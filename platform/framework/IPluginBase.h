#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/IParam.h"
#include "platform/framework/ParamChangeSource.h"
#include "platform/framework/PluginConfig.h"
#include "platform/framework/PresetSlot.h"
#include "platform/framework/StateChunk.h"
#include "platform/framework/StateValues.h"
#include "platform/framework/WebViewEditorDelegate.h"

namespace qt {

// The format-independent core of a plug-in: its configuration, its parameters, its preset slots
// and the state operations built on them. The effect overrides the change notices and the state
// serialisation; everything else is the framework's.
//
// A state is restored whole or not at all: it is read and checked first, then its values are
// stored, then every parameter is applied. The preset slots, the current preset index and the
// storing of restored values are guarded by one lock, so that any thread may call the operations
// below; the lock is never held while parameters are applied (which may tell the host), and the
// audio thread never takes it.
class IPluginBase : public WebViewEditorDelegate {
 public:
  // Copies the configuration (each min/max pair ordered), creates paramCount undefined parameters
  // and presetCount unfilled preset slots named "empty".
  explicit IPluginBase(const PluginConfig& config);

  const PluginConfig& Config() const { return mConfig; }
  const std::vector<ChannelIoConfig>& ChannelIoConfigs() const { return mChannelIoConfigs; }

  int NParams() const { return mConfig.paramCount; }
  bool IsParamIndex(int paramIdx) const { return paramIdx >= 0 && paramIdx < NParams(); }
  // paramIdx must be a parameter index.
  IParam& ParamAt(int paramIdx) { return mParams[static_cast<std::size_t>(paramIdx)]; }
  const IParam& ParamAt(int paramIdx) const { return mParams[static_cast<std::size_t>(paramIdx)]; }

  // Processing-side notice of a parameter change, on the thread that delivers it (the audio thread
  // for VST 3 automation). The framework's version does nothing.
  virtual void ApplyParamChange(int paramIdx, ParamChangeSource source, int sampleOffset);
  // Editor-side notice of a parameter change, on the editor thread or the caller's. The
  // framework's version does nothing.
  virtual void SendLinkedParamToEditor(int paramIdx, ParamChangeSource source);

  // A link follower that the current value of paramIdx moves, with the value the follower takes,
  // as the processing-side notice would set it; for a controller that must tell the host of the
  // follower before processing does. The framework's version has none. Any thread.
  struct FollowerMove {
    int follower;
    double value;
  };
  virtual std::optional<FollowerMove> LinkedFollowerMove(int paramIdx) const;

  // Appends the state to chunk; true when the chunk is not empty afterwards. Caller's thread.
  virtual bool WriteStateChunk(StateChunk& chunk) = 0;
  // Reads the state starting at startPos without changing anything: its values and the position
  // after it, or nothing when the bytes there are not a whole state of this plug-in. Caller's thread.
  virtual std::optional<StateValues> ParseStateChunk(const StateChunk& chunk, int startPos) const = 0;

  // Restores the state starting at startPos: ParseStateChunk, then RestoreStateValues. Returns the
  // position after it, or -1 when it was refused, in which case nothing changed and nothing was
  // applied. Caller's thread; never with the preset lock held.
  int ReadStateChunk(const StateChunk& chunk, int startPos);
  // Stores every value the state gives by the store rule, then AnnounceAllParams with kSourceRestore.
  void RestoreStateValues(const StateValues& state);

  // For every parameter in index order: ApplyParamChange(i, source, -1), SendLinkedParamToEditor(i, source).
  void AnnounceAllParams(ParamChangeSource source);

  // The plain form of the state: one little-endian double per parameter in index order. It is a
  // state only when every double is there and lies within its parameter's range (a stepped one on
  // a step), which bytes of any other kind practically never do; it then ends after the last double.
  std::optional<StateValues> ReadParamValuesFromChunk(const StateChunk& chunk, int startPos) const;

  // Every parameter takes its default by the store rule; no change notice.
  void DefaultParamValues();

  int NPresets() const { return static_cast<int>(mPresets.size()); }
  bool IsPresetIndex(int presetIdx) const { return presetIdx >= 0 && presetIdx < NPresets(); }
  // A copy of slot presetIdx, which must be a preset index.
  PresetSlot PresetAt(int presetIdx) const;
  // The name of slot presetIdx; empty for an index outside the slots.
  std::string PresetName(int presetIdx) const;
  int CurrentPresetIdx() const;

  // Fills up to count unfilled slots, first to last: each takes name ("Empty" when null) and the
  // current state from WriteStateChunk.
  void FillFactoryPresets(const char* name, int count);
  // Every unfilled slot takes the name "Empty" and the current state.
  void EnsureFactoryPresets();
  // Restores slot presetIdx (an unfilled one takes the current state instead), makes it the current
  // preset and sends every value to the page. False, changing nothing, for an index outside the
  // slots or a slot whose state is refused.
  bool RestorePreset(int presetIdx);
  // RestorePreset for the first slot named name; false for an empty name or no such slot.
  bool RestorePresetByName(std::string_view name);
  // The current preset slot takes the current state, keeping its name.
  void StoreStateInCurrentPreset();
  // The current preset slot's name becomes name, cut to maxBytes bytes.
  void RenameCurrentPreset(std::string_view name, std::size_t maxBytes);

  // Appends every preset slot in order: its name (a little-endian int32 byte count, then the bytes),
  // a little-endian int32 filled flag and, for a filled slot, its state as WriteStateChunk wrote it.
  void WriteBankChunk(StateChunk& chunk) const;
  // Reads that form from startPos, the whole bank checked before anything changes: then each slot
  // takes its name and, when filled, its state, restored in turn; then the current preset is
  // restored. Returns the position after the last slot, or -1, changing nothing, when the chunk ends
  // early, holds a state that is refused, or holds what no bank of ours holds.
  int ReadBankChunk(const StateChunk& chunk, int startPos);

  // Writes the current state as a program file at path (see ProgramFile.h), named after the
  // current preset. The file is written beside path and then put in its place, so path keeps its
  // old contents unless the whole file was written. False for an empty path or a failed write.
  bool SaveProgramFile(const std::string& path);
  // Restores a program file of this plug-in ("FPCh" through its state, "FxCk" from its normalised
  // values, each between 0 and 1); then the current preset slot takes the state and, when the file
  // names one, the file's program name, is restored, and every value goes to the page. False,
  // changing nothing, when the file is missing, too large, of another plug-in or kind, cut short,
  // or holds a state that is refused.
  bool LoadProgramFile(const std::string& path);

  // The names of all preset slots, in slot order.
  std::vector<std::string> FactoryPresetNames() const;

  // Appends parameter paramIdx's description for the page: one line of JSON with its id, name,
  // type, range, default, step, display type and label.
  void WriteParamDescription(int paramIdx, std::string& target) const;
  // One "SCMFD" per parameter with its description, in index order, then SendEditorStartupState.
  void SendParamDescriptions();

  // "SPVFD" for one parameter in the open page; value is normalised first (store rule, shape,
  // clamped to 0..1) unless alreadyNormalized. Nothing for an index outside the parameters.
  void SendParamValueToEditor(int paramIdx, double value, bool alreadyNormalized);
  // SendParamValueToEditor for every parameter in index order.
  void SendAllParamValuesToEditor();

 protected:
  void OnEditorPageLoaded() override { SendParamDescriptions(); }

 private:
  // With mPresetMutex held.
  void FillPreset(PresetSlot& slot, std::string_view name);
  PresetSlot& SlotAt(int presetIdx) { return mPresets[static_cast<std::size_t>(presetIdx)]; }
  // The state of slot presetIdx, when it is filled.
  std::optional<StateChunk> FilledState(int presetIdx) const;

  PluginConfig mConfig;
  std::vector<ChannelIoConfig> mChannelIoConfigs;
  std::unique_ptr<IParam[]> mParams;
  // Guards the slots' contents, mCurrentPreset and the storing of restored values (the state slots
  // are filled from). The number of slots never changes after construction.
  mutable std::mutex mPresetMutex;
  std::vector<PresetSlot> mPresets;
  int mCurrentPreset = 0;
};

}  // namespace qt
