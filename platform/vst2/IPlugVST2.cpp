/*
 * Builds the VST 2 record from the configuration and points its slots at static entries. Each
 * entry finds the instance through record->object and forwards to a member. Notices meant for the
 * host pass through mHostCalls, whose callback MakeHostCall turns each HostCall into one host
 * opcode. ThreadMark scopes, set during a process call, a host's parameter set or a restore,
 * decide whether each notice is dropped, made at once or handed on.
 */
#include "platform/vst2/IPlugVST2.h"

#include <algorithm>
#include <atomic>

#include "platform/framework/ProgramFile.h"
#include "platform/webview/X11ChildWindow.h"

namespace qt {

namespace {

// The record's identity, counts and flags, as the configuration gives them. The editor flag is set
// only when the editor can be shown here: hosts then offer their own controls instead.
vst2::PluginRecord MakeRecord(const IPluginBase& plug, int latency, bool hasEditor) {
  vst2::PluginRecord record;
  const PluginConfig& config = plug.Config();
  record.numPrograms = plug.NPresets();
  record.numParams = plug.NParams();
  // The counts are the widest over all configurations. For example, 1-in/2-out and 2-in/2-out give
  // 2 inputs and 2 outputs, plus the mono flag because one takes a single input.
  bool canMono = false;
  for (const ChannelIoConfig& io : plug.ChannelIoConfigs()) {
    record.numInputs = std::max(record.numInputs, io.inputs);
    record.numOutputs = std::max(record.numOutputs, io.outputs);
    canMono = canMono || io.inputs == 1;
  }
  record.flags = vst2::kFlagCanReplacing | vst2::kFlagCanDoubleReplacing;
  if (hasEditor) record.flags |= vst2::kFlagHasEditor;
  if (canMono) record.flags |= vst2::kFlagCanMono;
  if (config.stateChunks) record.flags |= vst2::kFlagProgramChunks;
  if (config.pluginKind == 1) record.flags |= vst2::kFlagIsInstrument;
  record.initialDelay = latency;
  record.ioRatio = 1.0f;
  record.uniqueId = config.productCode;
  record.version = ProgramVersion(config.versionCode);
  return record;
}

}  // namespace

// mRecord reads Latency() and Config() from the bases, which are already built. mChannels copies
// mRecord.numInputs, which relies on mRecord being declared before it.
IPlugVST2::IPlugVST2(const InstanceInfo& info, const PluginConfig& config)
    : IPlugAPIBase(WithEditorLoop(info, SharedEditorThread::Loop()), config),
      IPlugProcessor(config),
      mHostCallback(reinterpret_cast<vst2::HostCallback>(info.hostCallback)),
      mRecord(MakeRecord(*this, Latency(), Config().hasEditor && EditorCanOpen())),
      mHostCalls(NParams(), IPlugAPIBase::Loop(), [this](const HostCall& call) { MakeHostCall(call); }),
      mChannels(mRecord.numInputs) {
  SetHostCalls(mHostCalls);
  // Of() casts this field back, so it is set before the host can use the record.
  mRecord.object = this;
  mRecord.dispatcher = &DispatchEntry;
  // Hosts that still use the accumulating call clear the outputs first, so replacing serves them too.
  mRecord.process = &ProcessEntry;
  mRecord.processReplacing = &ProcessEntry;
  mRecord.processDoubleReplacing = &ProcessDoubleEntry;
  mRecord.setParameter = &SetParameterEntry;
  mRecord.getParameter = &GetParameterEntry;
}

IPlugVST2::~IPlugVST2() = default;

// The host's hold and each editor-work hold share mRefCount. Only the last release deletes, so a
// close during a task leaves the deletion to that task's end.
void IPlugVST2::Release() {
  if (mRefCount.Release() > 0) return;
  StopEditorWork();
  delete this;
}

// Before the host's open the record may still be filling in. A latency found by a process call
// waits until mOpened is seen, with acquire ordering.
void IPlugVST2::OnEditorNotice() {
  if (mOpened.load(std::memory_order_acquire)) mHostCalls.TellPendingLatency();
}

// --- the record's entries ---
// The host calls them from C: any exception ends here as the call's failure.

std::intptr_t IPlugVST2::DispatchEntry(vst2::PluginRecord* record, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt) try {
  // A null record, or one with no object, returns 0, the same value a thrown exception gives.
  if (record == nullptr || record->object == nullptr) return 0;
  return Of(record).Dispatch(opcode, index, value, ptr, opt);
} catch (...) {
  return 0;
}

// Both sample types share the Process template. An exception is swallowed because nothing can
// carry it back through the C call.
void IPlugVST2::ProcessEntry(vst2::PluginRecord* record, float** inputs, float** outputs, std::int32_t frames) try {
  if (record != nullptr && record->object != nullptr) Of(record).Process(inputs, outputs, frames);
} catch (...) {
}

void IPlugVST2::ProcessDoubleEntry(vst2::PluginRecord* record, double** inputs, double** outputs,
                                   std::int32_t frames) try {
  if (record != nullptr && record->object != nullptr) Of(record).Process(inputs, outputs, frames);
} catch (...) {
}

void IPlugVST2::SetParameterEntry(vst2::PluginRecord* record, std::int32_t index, float value) try {
  if (record == nullptr || record->object == nullptr) return;
  IPlugVST2& plug = Of(record);
  if (!plug.IsParamIndex(index)) return;
  IParam& param = plug.ParamAt(index);
  // The host's normalised float is widened to double and mapped into the parameter's own range
  // before it is stored; an unknown index is ignored.
  plug.SetParamFromHost(index, ParamFromNormalized(param, static_cast<double>(value)));
} catch (...) {
}

float IPlugVST2::GetParameterEntry(vst2::PluginRecord* record, std::int32_t index) try {
  if (record == nullptr || record->object == nullptr) return 0.0f;
  IPlugVST2& plug = Of(record);
  if (!plug.IsParamIndex(index)) return 0.0f;
  const IParam& param = plug.ParamAt(index);
  // The reverse mapping: the current plain value is normalised and narrowed to float; an unknown
  // index reads as 0.
  return static_cast<float>(ParamToNormalized(param, param.Value()));
} catch (...) {
  return 0.0f;
}

// --- processing and parameters ---

template <typename Sample>
void IPlugVST2::Process(Sample** inputs, Sample** outputs, std::int32_t frames) {
  // Marks this thread for the call, so InformHostOfLatencyChange can tell a change made during
  // processing.
  const ThreadMark::Scope inProcess(mProcessThread);
  // A single missing output pointer skips the whole block without writing anything.
  if (outputs == nullptr || frames <= 0) return;
  const int nOutputs = mRecord.numOutputs;
  for (int c = 0; c < nOutputs; ++c) {
    if (outputs[c] == nullptr) return;
  }
  // Inputs are capped by both the current channel count and the record. For example, mChannels 1
  // with numInputs 2 reads only the first input. One null pointer drops every input, not just that
  // one.
  int nInputs = inputs != nullptr ? std::min(mChannels.Load(), mRecord.numInputs) : 0;
  for (int c = 0; c < nInputs; ++c) {
    if (inputs[c] == nullptr) nInputs = 0;  // a host without input gets silence
  }
  ProcessHostBuffers(inputs, nInputs, outputs, nOutputs, frames, mHostBypass.Load());
}

void IPlugVST2::SetParamFromHost(int paramIdx, double value) {
  // The mark is set first, so any follower that ApplyParamChange moves reaches
  // InformHostOfParamChange on the direct path.
  const ThreadMark::Scope hostSets(mHostSetThread);
  StoreParamValue(ParamAt(paramIdx), value);
  QueueParamValueForEditor(paramIdx);
  ApplyParamChange(paramIdx, kSourceHost, -1);
}

// --- host calls ---

std::intptr_t IPlugVST2::CallHost(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                  float opt) {
  // With no host callback, every call returns 0.
  return mHostCallback != nullptr ? mHostCallback(&mRecord, opcode, index, value, ptr, opt) : 0;
}

void IPlugVST2::MakeHostCall(const HostCall& call) {
  using Kind = HostCall::Kind;
  switch (call.kind) {
    case Kind::kBeginEdit: CallHost(vst2::kHostBeginEdit, call.paramIdx); break;
    case Kind::kPerformEdit:
      CallHost(vst2::kHostAutomate, call.paramIdx, 0, nullptr, static_cast<float>(call.normalized));
      break;
    case Kind::kEndEdit: CallHost(vst2::kHostEndEdit, call.paramIdx); break;
    case Kind::kLatencyChanged:
      // Hosts may read the field on any thread: it is written whole.
      std::atomic_ref(mRecord.initialDelay).store(Latency(), std::memory_order_relaxed);
      CallHost(vst2::kHostIoChanged);
      break;
    case Kind::kResizeView:
      // The child window is resized before the host is asked. A new size resets the fit state,
      // because that state belongs to the previous size.
      if (mEditorWindow) mEditorWindow->Resize(call.width, call.height);
      mHostWindowFit = HostWindowFit::kNone;
      CallHost(vst2::kHostSizeWindow, call.width, call.height);
      break;
    case Kind::kUpdateDisplay: CallHost(vst2::kHostUpdateDisplay); break;
    case Kind::kValuesChanged: break;  // told value by value
  }
}

void IPlugVST2::InformHostOfParamChange(int paramIdx, double normalized) {
  // Nothing is reported during a restore, or for an index outside the parameters.
  if (mRestoreThread.IsThisThread() || !IsParamIndex(paramIdx)) return;
  if (mHostSetThread.IsThisThread()) {
    // A follower the host's own call moved: the host and the page hear of the follower only.
    MakeHostCall({.kind = HostCall::Kind::kPerformEdit, .paramIdx = paramIdx, .normalized = normalized});
    QueueParamValueForEditor(paramIdx);
    return;
  }
  // Any other thread hands the value to mHostCalls instead of calling the host itself.
  mHostCalls.ReportValue(paramIdx, normalized);
}

void IPlugVST2::InformHostOfLatencyChange(int) {
  // The host is not called inside processing. The change is only marked, and the editor thread is
  // woken for OnEditorNotice.
  if (mProcessThread.IsThisThread()) {
    mHostCalls.MarkLatencyChanged();  // the editor thread tells it
    RaiseEditorNotice();
  } else {
    mHostCalls.Route({.kind = HostCall::Kind::kLatencyChanged});
  }
}

void IPlugVST2::InformHostOfRestoredValues(const std::vector<int>& changed) {
  using Kind = HostCall::Kind;
  // Each changed parameter is sent with its current normalised value, in list order. One display
  // update follows, even when the list is empty.
  for (const int paramIdx : changed) {
    const IParam& param = ParamAt(paramIdx);
    mHostCalls.Route({.kind = Kind::kPerformEdit, .paramIdx = paramIdx, .normalized = ParamToNormalized(param, param.Value())});
  }
  mHostCalls.Route({.kind = Kind::kUpdateDisplay});
}

// The editor thread asks; the host hears it on its UI thread at the next editor idle call.
void IPlugVST2::RequestHostEditorSize(int width, int height) {
  mHostCalls.RouteToUiThreadOnly({.kind = HostCall::Kind::kResizeView, .width = width, .height = height});
}

}  // namespace qt
