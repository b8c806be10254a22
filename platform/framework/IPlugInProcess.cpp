/*
 * Plays the host for an instance run without a plug-in format. Host-side entry points call
 * straight into the processor and parameter code. Each notice a format wrapper would pass to a
 * host is instead appended, under one mutex, to a record list. The readers return copies taken
 * under that lock, so a caller can inspect or clear the records while other threads keep adding to
 * them.
 */
#include "platform/framework/IPlugInProcess.h"

namespace qt {

// Bases are built in declaration order, so IPlugAPIBase, and with it the loop check, comes before
// the processor.
IPlugInProcess::IPlugInProcess(const InstanceInfo& info, const PluginConfig& config)
    : IPlugAPIBase(info, config), IPlugProcessor(config) {}

void IPlugInProcess::Initialize() {
  if (AnnouncesAllParamsOnInit()) AnnounceAllParams(kSourceAnnouncement);
}

// False means allocation failed: the old block size is kept, but the new sample rate stays.
bool IPlugInProcess::Reset(double sampleRate, int blockSize) { return SetUpProcessing(sampleRate, blockSize); }

void IPlugInProcess::Process(double** inputs, double** outputs, int nFrames, int connectedInputs) {
  // connectedInputs serves as both the input count and the output count.
  ProcessHostBuffers(inputs, connectedInputs, outputs, connectedInputs, nFrames, mHostBypass);
}

void IPlugInProcess::AutomateParam(int paramIdx, double normalized, int sampleOffset) {
  if (!IsParamIndex(paramIdx)) return;
  IParam& param = ParamAt(paramIdx);
  // Unlike a page move, the host is not informed, since it made this change itself.
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  ApplyParamChange(paramIdx, kSourceHost, sampleOffset);
}

StateChunk IPlugInProcess::SaveState() {
  StateChunk chunk;
  WriteStateChunk(chunk);
  return chunk;
}

int IPlugInProcess::RestoreState(const StateChunk& chunk) { return ReadStateChunk(chunk, 0); }

std::vector<IPlugInProcess::HostParamChange> IPlugInProcess::HostParamChanges() const {
  std::lock_guard lock(mRecordMutex);
  // A copy is returned, so the caller never reads the vector while another thread appends to it.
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

std::vector<std::string> IPlugInProcess::HostEditorRequests() const {
  std::lock_guard lock(mRecordMutex);
  return mHostEditorRequests;
}

void IPlugInProcess::ClearRecords() {
  std::lock_guard lock(mRecordMutex);
  mHostParamChanges.clear();
  mLatencyReports.clear();
  mTailReports.clear();
  mHostEditorRequests.clear();
}

void IPlugInProcess::InformHostOfParamChange(int paramIdx, double normalized) {
  std::lock_guard lock(mRecordMutex);
  mHostParamChanges.push_back({paramIdx, normalized});
}

void IPlugInProcess::BeginInformHostOfParamChange(int paramIdx) {
  std::lock_guard lock(mRecordMutex);
  mHostEditorRequests.push_back("begin " + std::to_string(paramIdx));
}

void IPlugInProcess::EndInformHostOfParamChange(int paramIdx) {
  std::lock_guard lock(mRecordMutex);
  mHostEditorRequests.push_back("end " + std::to_string(paramIdx));
}

void IPlugInProcess::InformHostOfRestoredValues(const std::vector<int>& changed) {
  std::string request = "restored";
  // Built before locking, so the lock covers only the push. For example, {2, 5} gives "restored 2
  // 5" and an empty list gives "restored".
  for (const int paramIdx : changed) request.append(" ").append(std::to_string(paramIdx));
  std::lock_guard lock(mRecordMutex);
  mHostEditorRequests.push_back(std::move(request));
}

void IPlugInProcess::RequestHostEditorSize(int width, int height) {
  std::lock_guard lock(mRecordMutex);
  // For example, 800 and 600 give "size 800 x 600".
  mHostEditorRequests.push_back("size " + std::to_string(width) + " x " + std::to_string(height));
}

void IPlugInProcess::InformHostOfLatencyChange(int samples) {
  std::lock_guard lock(mRecordMutex);
  mLatencyReports.push_back(samples);
}

void IPlugInProcess::InformHostOfTailChange(int samples) {
  std::lock_guard lock(mRecordMutex);
  mTailReports.push_back(samples);
}

}  // namespace qt
