#include "platform/framework/IPlugInProcess.h"

namespace qt {

IPlugInProcess::IPlugInProcess(const InstanceInfo& info, const PluginConfig& config)
    : IPlugAPIBase(info, config), IPlugProcessor(config) {}

void IPlugInProcess::Initialize() { AnnounceAllParams(kSourceAnnouncement); }

void IPlugInProcess::Reset(double sampleRate, int blockSize) {
  SetSampleRate(sampleRate);
  SetBlockSize(blockSize);
  PrepareProcessing();
  ConfigureOversampling();
}

void IPlugInProcess::Process(double** inputs, double** outputs, int nFrames, int connectedInputs) {
  ProcessHostBuffers(inputs, connectedInputs, outputs, connectedInputs, nFrames, mHostBypass);
}

void IPlugInProcess::AutomateParam(int paramIdx, double normalized, int sampleOffset) {
  if (!IsParamIndex(paramIdx)) return;
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  ApplyParamChange(paramIdx, kSourceHost, sampleOffset);
}

void IPlugInProcess::MoveParamInEditor(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  SetParamFromNormalized(paramIdx, normalized);
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  SendLinkedParamToEditor(paramIdx, kSourceEditor);
}

StateChunk IPlugInProcess::SaveState() {
  StateChunk chunk;
  WriteStateChunk(chunk);
  return chunk;
}

int IPlugInProcess::RestoreState(const StateChunk& chunk) { return ReadStateChunk(chunk, 0); }

std::vector<IPlugInProcess::HostParamChange> IPlugInProcess::HostParamChanges() const {
  std::lock_guard lock(mRecordMutex);
  return mHostParamChanges;
}

std::vector<int> IPlugInProcess::LatencyReports() const {
  std::lock_guard lock(mRecordMutex);
  return mLatencyReports;
}

std::vector<int> IPlugInProcess::TailReports() const {
  std::lock_guard lock(mRecordMutex);
  return mTailReports;
}

void IPlugInProcess::SetPageOpen(bool open) {
  std::lock_guard lock(mRecordMutex);
  mPageOpen = open;
}

std::vector<std::string> IPlugInProcess::PageScripts() const {
  std::lock_guard lock(mRecordMutex);
  return mPageScripts;
}

void IPlugInProcess::ClearRecords() {
  std::lock_guard lock(mRecordMutex);
  mHostParamChanges.clear();
  mLatencyReports.clear();
  mTailReports.clear();
  mPageScripts.clear();
}

void IPlugInProcess::InformHostOfParamChange(int paramIdx, double normalized) {
  std::lock_guard lock(mRecordMutex);
  mHostParamChanges.push_back({paramIdx, normalized});
}

// The in-process host keeps no record of edit gestures.
void IPlugInProcess::BeginInformHostOfParamChange(int) {}
void IPlugInProcess::EndInformHostOfParamChange(int) {}

void IPlugInProcess::InformHostOfLatencyChange(int samples) {
  std::lock_guard lock(mRecordMutex);
  mLatencyReports.push_back(samples);
}

void IPlugInProcess::InformHostOfTailChange(int samples) {
  std::lock_guard lock(mRecordMutex);
  mTailReports.push_back(samples);
}

void IPlugInProcess::EvaluateJavaScript(const std::string& script) {
  std::lock_guard lock(mRecordMutex);
  if (mPageOpen) mPageScripts.push_back(script);
}

}  // namespace qt
