#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/framework/IPlugAPIBase.h"
#include "platform/framework/IPlugProcessor.h"

namespace qt {

// The plug-in base for use inside one process without a plug-in format: the caller plays the host
// and records what a host would be told; the page is whatever web view the caller opens the editor
// on. Tests and tools build the effect on it.
class IPlugInProcess : public IPlugAPIBase, public IPlugProcessor {
 public:
  struct HostParamChange {
    int paramIdx;
    double normalized;
  };

  IPlugInProcess(const InstanceInfo& info, const PluginConfig& config);

  // The host's side.
  // Announces every parameter with kSourceAnnouncement, as a VST 3 wrapper does at the end of its
  // initialisation and a VST 2 wrapper on opening, unless the plug-in turned the announcement off.
  void Initialize();
  // Stores the sample rate and maximum block size, prepares processing for it, then runs the
  // processor reset; false when memory could not be had and the block size stayed as it was.
  bool Reset(double sampleRate, int blockSize);
  // Processes one block through the framework's processing entry, with connectedInputs input and
  // output channels; the inputs are not written.
  void Process(double** inputs, double** outputs, int nFrames, int connectedInputs);
  // The host's own bypass, as a format's bypass parameter sets it.
  void SetHostBypass(bool bypass) { mHostBypass = bypass; }
  // The host switches processing off.
  void StopProcessing() { ResetProcessing(); }
  // Host automation delivered with the next block: the store rule, then
  // ApplyParamChange(paramIdx, kSourceHost, sampleOffset).
  void AutomateParam(int paramIdx, double normalized, int sampleOffset);
  // A control moved in the page, as its "SPVFUI" message does it.
  void MoveParamInEditor(int paramIdx, double normalized) { SendParameterValueFromUI(paramIdx, normalized); }
  // The host saves the state: WriteStateChunk into an empty chunk.
  StateChunk SaveState();
  // The host restores a state: ReadStateChunk(chunk, 0).
  int RestoreState(const StateChunk& chunk);

  using IPlugAPIBase::SetHost;
  using IPlugProcessor::SetBlockSize;
  using IPlugProcessor::SetConnectedInputs;
  using IPlugProcessor::SetSampleRate;

  // What the host was told.
  std::vector<HostParamChange> HostParamChanges() const;
  // "begin i" and "end i" for the page's edit gestures, "restored i j ..." for the values a preset
  // the page asked for changed, "size W x H" for editor size requests.
  std::vector<std::string> HostEditorRequests() const;
  std::vector<int> LatencyReports() const;
  std::vector<int> TailReports() const;

  void ClearRecords();

 protected:
  void InformHostOfParamChange(int paramIdx, double normalized) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void InformHostOfRestoredValues(const std::vector<int>& changed) override;
  void InformHostOfLatencyChange(int samples) override;
  void InformHostOfTailChange(int samples) override;
  void RequestHostEditorSize(int width, int height) override;

 private:
  mutable std::mutex mRecordMutex;  // records may come from several threads at once
  std::vector<HostParamChange> mHostParamChanges;
  std::vector<int> mLatencyReports;
  std::vector<int> mTailReports;
  std::vector<std::string> mHostEditorRequests;
  bool mHostBypass = false;
};

}  // namespace qt
