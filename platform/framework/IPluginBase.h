#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/IParam.h"
#include "platform/framework/ParamChangeSource.h"
#include "platform/framework/PluginConfig.h"
#include "platform/framework/PresetSlot.h"
#include "platform/framework/StateChunk.h"
#include "platform/framework/WebViewEditorDelegate.h"

namespace qt {

// The format-independent core of a plug-in: its configuration, its parameters, its preset slots
// and the state operations built on them. The effect overrides the change notices and the state
// serialisation; everything else is the framework's.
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
  // Restores the state starting at startPos and returns the position after it (-1 when none could
  // be read there). Caller's thread.
  virtual int ReadStateChunk(const StateChunk& chunk, int startPos) = 0;

  // For every parameter in index order: ApplyParamChange(i, source, -1), SendLinkedParamToEditor(i, source).
  void AnnounceAllParams(ParamChangeSource source);

  // The plain form of the state: one little-endian double per parameter in index order, each
  // stored by the store rule. A parameter for which fewer than 8 bytes remain gets 0 (by the store
  // rule) and reading stops; a negative startPos reads nothing. Then AnnounceAllParams with
  // kSourceRestore. Returns the position after the last double, or -1 when the chunk ran short or
  // startPos was negative.
  int ReadParamValuesFromChunk(const StateChunk& chunk, int startPos);

  // Every parameter takes its default by the store rule; no change notice.
  void DefaultParamValues();

  int NPresets() const { return static_cast<int>(mPresets.size()); }
  bool IsPresetIndex(int presetIdx) const { return presetIdx >= 0 && presetIdx < NPresets(); }
  const PresetSlot& PresetAt(int presetIdx) const { return mPresets[static_cast<std::size_t>(presetIdx)]; }
  int CurrentPresetIdx() const { return mCurrentPreset; }

  // Fills up to count unfilled slots, first to last: each takes name ("Empty" when null) and the
  // current state from WriteStateChunk.
  void FillFactoryPresets(const char* name, int count);
  // Every unfilled slot takes the name "Empty" and the current state.
  void EnsureFactoryPresets();
  // Restores slot presetIdx (an unfilled one takes the current state instead), makes it the current
  // preset and sends every value to the page. False, changing nothing, for an index outside the
  // slots or a restore that returns a position below 1.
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
  // Reads that form from startPos: each slot takes its name and, when filled, its state through
  // ReadStateChunk, which goes on at the position that returns; then the current preset is restored.
  // Returns the position after the last slot, or -1 (slots read so far are kept) when the chunk
  // ends early or holds what no bank of ours holds.
  int ReadBankChunk(const StateChunk& chunk, int startPos);

  // Writes the current state as a program file at path (see ProgramFile.h), replacing a file
  // there, named after the current preset. False, writing nothing, for an empty path or a file that
  // cannot be created.
  bool SaveProgramFile(const std::string& path);
  // Restores a program file of this plug-in ("FPCh" through ReadStateChunk, "FxCk" from its
  // normalised values); then the current preset slot takes the state and, when the file names one,
  // the file's program name, is restored, and every value goes to the page. False, changing
  // nothing, when the file is missing, too large, of another plug-in or kind, or cut short.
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
  void FillPreset(PresetSlot& slot, std::string_view name);

  PluginConfig mConfig;
  std::vector<ChannelIoConfig> mChannelIoConfigs;
  std::unique_ptr<IParam[]> mParams;
  std::vector<PresetSlot> mPresets;
  int mCurrentPreset = 0;
};

}  // namespace qt
