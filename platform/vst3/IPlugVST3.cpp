#include "platform/vst3/IPlugVST3.h"

#include "platform/framework/StateChunk.h"
#include "platform/framework/ThreadMark.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "platform/vst3/Vst3EditorView.h"
#include "platform/vst3/Vst3Text.h"

namespace qt {

using namespace Steinberg;

namespace {

// A saved state is about half a kilobyte; anything far larger is not ours.
constexpr int kMaxStateBytes = 1 << 24;

// Whether a host that keeps values as floats holds `value` when it was told `told`. Nothing is the
// same as an unknown (NaN) value.
bool SameToTheHost(Vst::ParamValue told, Vst::ParamValue value) {
  return std::abs(told - value) <= static_cast<double>(std::numeric_limits<float>::epsilon());
}

bool IsSupportedArrangement(Vst::SpeakerArrangement arrangement) {
  return arrangement == Vst::SpeakerArr::kMono || arrangement == Vst::SpeakerArr::kStereo;
}

}  // namespace

IPlugVST3::IPlugVST3(const InstanceInfo& info, const PluginConfig& config)
    : IPlugAPIBase(WithEditorLoop(info, SharedEditorThread::Loop()), config),
      IPlugProcessor(config),
      mToldValues(std::make_unique<RelaxedAtomic<double>[]>(static_cast<std::size_t>(NParams()))),
      mHostCalls(NParams(), IPlugAPIBase::Loop(), [this](const HostCall& call) { MakeHostCall(call); }) {
  SetHostCalls(mHostCalls);
  ForgetToldValues();
}

void IPlugVST3::ForgetToldValues() {
  for (int i = 0; i < NParams(); ++i) ToldValue(i).Store(std::numeric_limits<double>::quiet_NaN());
}

IPlugVST3::~IPlugVST3() {
  if (mComponentHandler != nullptr) mComponentHandler->release();
}

bool IPlugVST3::RetainForEditorWork() { return mRefCount.TryAdd(); }

// A method that can fail inside (memory, a thread, a host object that throws) ends any exception in
// its function try block as the call's failure: nothing may unwind into the host.

// --- FUnknown ---

tresult PLUGIN_API IPlugVST3::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  void* found = nullptr;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Steinberg::IPluginBase::iid) ||
      FUnknownPrivate::iidEqual(iid, Vst::IComponent::iid)) {
    found = static_cast<Vst::IComponent*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Vst::IAudioProcessor::iid)) {
    found = static_cast<Vst::IAudioProcessor*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Vst::IEditController::iid)) {
    found = static_cast<Vst::IEditController*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Vst::IProcessContextRequirements::iid)) {
    found = static_cast<Vst::IProcessContextRequirements*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Vst::ChannelContext::IInfoListener::iid)) {
    found = static_cast<Vst::ChannelContext::IInfoListener*>(this);
  }
  *obj = found;
  if (found == nullptr) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API IPlugVST3::addRef() { return mRefCount.Add(); }

uint32 PLUGIN_API IPlugVST3::release() {
  const uint32 remaining = mRefCount.Release();
  if (remaining == 0) {
    StopEditorWork();
    delete this;
  }
  return remaining;
}

// --- IPluginBase ---

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context) try {
  if (mInitialized) return kResultFalse;
  mInitialized = true;
  mHostCalls.OpenInstance();
  FUnknown* host = nullptr;
  Vst::String128 name{};
  bool named = false;
  if (context != nullptr && context->queryInterface(Vst::IHostApplication::iid, reinterpret_cast<void**>(&host)) == kResultOk) {
    named = static_cast<Vst::IHostApplication*>(host)->getName(name) == kResultOk;
    host->release();
  }
  if (named) SetHost(vst3::ToUtf8(name));
  if (AnnouncesAllParamsOnInit()) AnnounceAllParams(kSourceAnnouncement);
  return kResultOk;
} catch (...) {
  return kInternalError;
}

// The host may release what it keeps for us once this returns: none of our calls begins any more,
// and our editor thread's call under way ends first, or, held in the host past the close's bound,
// returns later into this instance, which the task making it keeps alive.
tresult PLUGIN_API IPlugVST3::terminate() {
  mHostCalls.CloseInstance();
  mInitialized = false;
  return kResultOk;
}

// --- IComponent ---

tresult PLUGIN_API IPlugVST3::getControllerClassId(TUID) { return kNotImplemented; }

tresult PLUGIN_API IPlugVST3::setIoMode(Vst::IoMode) { return kNotImplemented; }

int32 PLUGIN_API IPlugVST3::getBusCount(Vst::MediaType type, Vst::BusDirection) { return type == Vst::kAudio ? 1 : 0; }

tresult PLUGIN_API IPlugVST3::getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) {
  if (type != Vst::kAudio || index != 0) return kInvalidArgument;
  bus.mediaType = Vst::kAudio;
  bus.direction = dir;
  bus.channelCount = mChannels;
  vst3::ToString128(dir == Vst::kInput ? "Input" : "Output", bus.name);
  bus.busType = Vst::kMain;
  bus.flags = Vst::BusInfo::kDefaultActive;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) { return kNotImplemented; }

tresult PLUGIN_API IPlugVST3::activateBus(Vst::MediaType type, Vst::BusDirection, int32 index, TBool) {
  return type == Vst::kAudio && index == 0 ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state) try {
  if (!state) ResetProcessing();
  return kResultOk;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API IPlugVST3::setState(IBStream* state) try {
  if (state == nullptr) return kInvalidArgument;
  int64 start = 0;
  if (state->tell(&start) != kResultOk) start = 0;

  StateChunk chunk;
  char buffer[4096];
  for (;;) {
    int32 read = 0;
    if (state->read(buffer, sizeof buffer, &read) != kResultOk || read <= 0) break;
    if (chunk.Size() + read > kMaxStateBytes) return kResultFalse;
    chunk.Append(buffer, read);
  }
  // Nothing to restore from: leave every value as it is.
  if (chunk.Size() == 0) return kResultFalse;

  // Everything is checked before anything changes: the state, then the host-bypass word after it.
  // A state saved without that word restores the values and leaves the host's bypass as it is;
  // a word cut short refuses the whole.
  const std::optional<StateValues> restored = ParseStateChunk(chunk, 0);
  if (!restored) return kResultFalse;
  int end = restored->end;
  std::int32_t bypass = 0;
  const bool hasBypass = chunk.ReadInt32(end, bypass);
  if (!hasBypass && end != chunk.Size()) return kResultFalse;
  {
    // The host is restoring its own record of the values: link followers are not reported back.
    const ThreadMark::Scope restoring(mRestoreThread);
    RestoreStateValues(*restored);
    ForgetToldValues();
  }
  if (hasBypass) {
    mHostBypass.Store(bypass != 0);
    end += 4;
  }
  SendAllParamValuesToEditor();
  state->seek(start + end, IBStream::kIBSeekSet, nullptr);
  return kResultOk;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API IPlugVST3::getState(IBStream* state) try {
  if (state == nullptr) return kInvalidArgument;
  StateChunk chunk;
  if (!WriteStateChunk(chunk)) return kResultFalse;
  chunk.AppendInt32(mHostBypass.Load() ? 1 : 0);
  int32 written = 0;
  if (state->write(chunk.Data(), chunk.Size(), &written) != kResultOk || written != chunk.Size()) return kResultFalse;
  return kResultOk;
} catch (...) {
  return kInternalError;
}

// --- IAudioProcessor ---

tresult PLUGIN_API IPlugVST3::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                 Vst::SpeakerArrangement* outputs, int32 numOuts) {
  if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr) return kResultFalse;
  if (inputs[0] != outputs[0] || !IsSupportedArrangement(inputs[0])) return kResultFalse;
  mChannels = Vst::SpeakerArr::getChannelCount(inputs[0]);
  return kResultTrue;
}

tresult PLUGIN_API IPlugVST3::getBusArrangement(Vst::BusDirection, int32 index, Vst::SpeakerArrangement& arr) {
  if (index != 0) return kInvalidArgument;
  arr = mChannels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
  return symbolicSampleSize == Vst::kSample32 || symbolicSampleSize == Vst::kSample64 ? kResultTrue : kResultFalse;
}

// The settings' latency, also before a block has reconfigured processing for them.
uint32 PLUGIN_API IPlugVST3::getLatencySamples() {
  const int latency = std::max(0, RequestedLatency());
  mLatencyKnownToHost.Store(latency);
  return static_cast<uint32>(latency);
}

uint32 PLUGIN_API IPlugVST3::getTailSamples() { return static_cast<uint32>(std::max(0, TailLength())); }

tresult PLUGIN_API IPlugVST3::setupProcessing(Vst::ProcessSetup& setup) try {
  return SetUpProcessing(setup.sampleRate, setup.maxSamplesPerBlock) ? kResultOk : kResultFalse;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API IPlugVST3::setProcessing(TBool state) try {
  mProcessing.Store(state != 0);
  if (!state) ResetProcessing();
  return kResultOk;
} catch (...) {
  return kInternalError;
}

void IPlugVST3::ApplyInputParameterChanges(Vst::IParameterChanges* changes) {
  if (changes == nullptr) return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    Vst::IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const int32 points = queue->getPointCount();
    int32 offset = 0;
    Vst::ParamValue value = 0;
    if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
    const Vst::ParamID id = queue->getParameterId();
    if (id == HostBypassId()) {
      mHostBypass.Store(value >= 0.5);
    } else if (IsParamIndex(static_cast<int>(id))) {
      IParam& param = ParamAt(static_cast<int>(id));
      StoreParamValue(param, ParamFromNormalized(param, value));
      ApplyParamChange(static_cast<int>(id), kSourceHost, offset);
      // The host holds what it automates: set on the controller as well, that value is no news.
      ToldValue(static_cast<int>(id)).Store(value);
    }
  }
}

tresult PLUGIN_API IPlugVST3::process(Vst::ProcessData& data) try {
  const ThreadMark::Scope inProcess(mProcessThread);
  mOutputChanges = data.outputParameterChanges;
  ApplyInputParameterChanges(data.inputParameterChanges);
  mOutputChanges = nullptr;
  mBlocksApplied.fetch_add(1, std::memory_order_release);

  // A flush call, or no output bus: parameters only.
  if (data.numSamples <= 0 || data.numOutputs < 1 || data.outputs == nullptr) return kResultOk;
  Vst::AudioBusBuffers& out = data.outputs[0];
  const bool hasInput = data.numInputs >= 1 && data.inputs != nullptr;
  const int nInputs = hasInput ? std::max(0, data.inputs[0].numChannels) : 0;
  const int nOutputs = std::max(0, out.numChannels);
  out.silenceFlags = 0;  // the clipper's offset makes silence come out as a tiny constant
  if (nOutputs == 0) return kResultOk;

  const bool is64 = data.symbolicSampleSize == Vst::kSample64;
  void** outputs = is64 ? reinterpret_cast<void**>(out.channelBuffers64) : reinterpret_cast<void**>(out.channelBuffers32);
  void** inputs = nullptr;
  if (nInputs > 0) {
    const Vst::AudioBusBuffers& in = data.inputs[0];
    inputs = is64 ? reinterpret_cast<void**>(in.channelBuffers64) : reinterpret_cast<void**>(in.channelBuffers32);
  }
  if (outputs == nullptr || (nInputs > 0 && inputs == nullptr)) return kInvalidArgument;
  for (int c = 0; c < nOutputs; ++c) {
    if (outputs[c] == nullptr) return kInvalidArgument;
  }
  for (int c = 0; c < nInputs; ++c) {
    if (inputs[c] == nullptr) return kInvalidArgument;
  }
  const bool hostBypass = mHostBypass.Load();
  if (is64) {
    ProcessHostBuffers(reinterpret_cast<double**>(inputs), nInputs, reinterpret_cast<double**>(outputs), nOutputs,
                       data.numSamples, hostBypass);
  } else {
    ProcessHostBuffers(reinterpret_cast<float**>(inputs), nInputs, reinterpret_cast<float**>(outputs), nOutputs,
                       data.numSamples, hostBypass);
  }
  return kResultOk;
} catch (...) {
  return kInternalError;
}

// --- host notices ---

template <typename Call>
void IPlugVST3::WithHandler(Call call) {
  Vst::IComponentHandler* handler = nullptr;
  {
    std::lock_guard lock(mHandlerMutex);
    handler = mComponentHandler;
    if (handler != nullptr) handler->addRef();
  }
  if (handler == nullptr) return;
  call(*handler);
  handler->release();
}

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalized) {
  if (mProcessThread.IsThisThread()) {
    // A follower moved by automation: reported with the block, never through the handler. What the
    // host makes of that report is unknown, unless it holds this very value already.
    if (!SameToTheHost(ToldValue(paramIdx).Load(), normalized)) {
      ToldValue(paramIdx).Store(std::numeric_limits<double>::quiet_NaN());
    }
    if (mOutputChanges == nullptr) return;
    int32 queueIndex = 0;
    int32 pointIndex = 0;
    if (auto* queue = mOutputChanges->addParameterData(static_cast<Vst::ParamID>(paramIdx), queueIndex)) {
      queue->addPoint(0, normalized, pointIndex);
    }
    return;
  }
  if (!mRestoreThread.IsThisThread()) mHostCalls.ReportValue(paramIdx, normalized);
}

void IPlugVST3::BeginInformHostOfParamChange(int paramIdx) { mHostCalls.BeginEdit(paramIdx); }

void IPlugVST3::EndInformHostOfParamChange(int paramIdx) {
  mPageEditEnding.Store(true);
  mHostCalls.EndEdit(paramIdx);
}

void IPlugVST3::InformHostOfRestoredValues(const std::vector<int>& changed) {
  ForgetToldValues();
  if (!changed.empty()) mHostCalls.Route({.kind = HostCall::Kind::kValuesChanged});
  if (HostLatencyIsStale()) mHostCalls.Route({.kind = HostCall::Kind::kLatencyChanged});
}

void IPlugVST3::SendParameterValueFromUI(int paramIdx, double normalized) {
  IPlugAPIBase::SendParameterValueFromUI(paramIdx, normalized);
  if (HostLatencyIsStale()) mHostCalls.Route({.kind = HostCall::Kind::kLatencyChanged});
}

bool IPlugVST3::HostLatencyIsStale() const {
  const int known = mLatencyKnownToHost.Load();
  return known >= 0 && known != RequestedLatency();
}

void IPlugVST3::MakeHostCall(const HostCall& call) {
  using Kind = HostCall::Kind;
  if (call.kind == Kind::kResizeView) {
    if (mView != nullptr) mView->RequestResize(call.width, call.height);
    return;
  }
  // Told already: a restart is asked for only while the host's latency is out of date.
  if (call.kind == Kind::kLatencyChanged && !HostLatencyIsStale()) return;
  const auto id = static_cast<Vst::ParamID>(call.paramIdx);
  WithHandler([&](Vst::IComponentHandler& handler) {
    switch (call.kind) {
      case Kind::kBeginEdit: handler.beginEdit(id); break;
      case Kind::kPerformEdit:
        ToldValue(call.paramIdx).Store(call.normalized);
        handler.performEdit(id, call.normalized);
        break;
      case Kind::kEndEdit:
        // The host may set the values it plays back on the controller before a block has brought
        // them (Ardour does as the page's gesture ends): until the second block from now, those
        // are not taken for the host's own edits.
        if (mPageEditEnding.Exchange(false) && mProcessing.Load()) {
          mSettledAtBlock.Store(mBlocksApplied.load(std::memory_order_acquire) + 2);
        }
        handler.endEdit(id);
        break;
      case Kind::kLatencyChanged: handler.restartComponent(Vst::kLatencyChanged); break;
      case Kind::kValuesChanged: handler.restartComponent(Vst::kParamValuesChanged); break;
      case Kind::kResizeView:
      case Kind::kUpdateDisplay: break;
    }
  });
}

void IPlugVST3::InformHostOfLatencyChange(int) {
  if (!mProcessThread.IsThisThread()) return;
  mHostCalls.MarkLatencyChanged();
  RaiseEditorNotice();
}

// The editor thread asks; the host hears it on its UI thread when a view is open there.
void IPlugVST3::RequestHostEditorSize(int width, int height) {
  mHostCalls.RouteToUiThreadOnly({.kind = HostCall::Kind::kResizeView, .width = width, .height = height});
}

// --- the editor view's side ---

void IPlugVST3::OnViewAttached(vst3::Vst3EditorView& view, std::uint32_t window, bool runLoopCallsBack) {
  mView = &view;
  mHostCalls.OpenEditor(runLoopCallsBack);
  OpenEditorInWindow(window);
}

// What the page changed reaches the host here, and a drag it could not finish ends.
void IPlugVST3::OnViewRemoved() {
  CloseEditorOnHost();
  mView = nullptr;
}

void IPlugVST3::OnViewResized(int width, int height) {
  PostToEditor([this, width, height] { ResizeEditorToHostWindow(width, height); });
}

// --- IEditController ---

tresult PLUGIN_API IPlugVST3::setComponentState(IBStream* state) try {
  // Component and controller are one object: setState has restored the values already. The host's
  // UI thread: a restored mode that asks for another latency is told here.
  if (state == nullptr) return kInvalidArgument;
  SendAllParamValuesToEditor();
  mHostCalls.Route({.kind = HostCall::Kind::kLatencyChanged});
  return kResultOk;
} catch (...) {
  return kInternalError;
}

int32 PLUGIN_API IPlugVST3::getParameterCount() { return NParams() + 1; }

tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info) try {
  if (paramIndex < 0 || paramIndex > NParams()) return kInvalidArgument;
  info = {};
  info.id = static_cast<Vst::ParamID>(paramIndex);
  info.unitId = 0;  // the root unit
  if (info.id == HostBypassId()) {
    vst3::ToString128("Host Bypass", info.title);
    vst3::ToString128("Host Bypass", info.shortTitle);
    info.stepCount = 1;
    info.defaultNormalizedValue = 0.0;
    info.flags = Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass | Vst::ParameterInfo::kIsList;
    return kResultOk;
  }
  const IParam& param = ParamAt(paramIndex);
  vst3::ToString128(param.Name(), info.title);
  vst3::ToString128(param.Name(), info.shortTitle);
  vst3::ToString128(param.Label(), info.units);
  info.stepCount = param.IsStepped() ? static_cast<int32>((param.Maximum() - param.Minimum()) / param.Step() + 0.5) : 0;
  info.defaultNormalizedValue = ParamToNormalized(param, param.Default());
  info.flags = param.CanAutomate() ? Vst::ParameterInfo::kCanAutomate : 0;
  if (param.Type() == ParamType::kEnum) info.flags |= Vst::ParameterInfo::kIsList;
  return kResultOk;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(Vst::ParamID id, Vst::ParamValue normalized,
                                                    Vst::String128 string) try {
  if (!IsHostParam(id)) return kInvalidArgument;
  if (id == HostBypassId()) {
    vst3::ToString128(normalized >= 0.5 ? "on" : "off", string);
    return kResultOk;
  }
  const IParam& param = ParamAt(static_cast<int>(id));
  vst3::ToString128(ParamDisplayText(param, ParamFromNormalized(param, normalized)), string);
  return kResultOk;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(Vst::ParamID id, Vst::TChar* string,
                                                    Vst::ParamValue& normalized) try {
  if (!IsHostParam(id) || string == nullptr) return kInvalidArgument;
  const std::string text = vst3::ToUtf8(string);
  if (id == HostBypassId()) {
    if (text != "off" && text != "on") return kResultFalse;
    normalized = text == "on" ? 1.0 : 0.0;
    return kResultOk;
  }
  const IParam& param = ParamAt(static_cast<int>(id));
  const std::optional<double> value = ParamValueFromText(param, text);
  if (!value) return kResultFalse;
  normalized = std::clamp(ParamToNormalized(param, *value), 0.0, 1.0);
  return kResultOk;
} catch (...) {
  return kInternalError;
}

// Both directions follow the store rule: a stepped parameter's plain value is the setting it runs.
Vst::ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(Vst::ParamID id, Vst::ParamValue normalized) {
  if (!IsParamIndex(static_cast<int>(id))) return normalized;
  const IParam& param = ParamAt(static_cast<int>(id));
  return ConstrainParamValue(param, ParamFromNormalized(param, normalized));
}

Vst::ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(Vst::ParamID id, Vst::ParamValue plain) {
  if (!IsParamIndex(static_cast<int>(id))) return plain;
  const IParam& param = ParamAt(static_cast<int>(id));
  return std::clamp(ParamToNormalized(param, ConstrainParamValue(param, plain)), 0.0, 1.0);
}

Vst::ParamValue PLUGIN_API IPlugVST3::getParamNormalized(Vst::ParamID id) {
  if (id == HostBypassId()) return mHostBypass.Load() ? 1.0 : 0.0;
  if (!IsHostParam(id)) return 0.0;
  const IParam& param = ParamAt(static_cast<int>(id));
  return ParamToNormalized(param, param.Value());
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(Vst::ParamID id, Vst::ParamValue value) try {
  if (id == HostBypassId()) {
    mHostBypass.Store(value >= 0.5);
    return kResultOk;
  }
  if (!IsHostParam(id)) return kInvalidArgument;
  const int paramIdx = static_cast<int>(id);
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, value));
  // A link follower moves with its leader here as processing will move it; the host's own record
  // of the follower (its control, lane and saved session) would stay stale otherwise.
  const std::optional<FollowerMove> move = LinkedFollowerMove(paramIdx);
  bool followerIsNews = false;
  double followerValue = 0.0;
  if (move) {
    followerValue = StoreForNormalized(move->follower, move->value);
    IParam& follower = ParamAt(move->follower);
    StoreParamValue(follower, ParamFromNormalized(follower, followerValue));
    // Hosts that keep values as floats set back the float of a leader's value they hold (an echo of
    // our own edit, or of their automation of a block): a follower they hold with it is no news, and
    // an edit of it would be written over their lane of it.
    const bool echo = SameToTheHost(ToldValue(paramIdx).Load(), value);
    const bool settling =
        mProcessing.Load() && mBlocksApplied.load(std::memory_order_acquire) < mSettledAtBlock.Load();
    followerIsNews = !settling && (!echo || !SameToTheHost(ToldValue(move->follower).Load(), followerValue));
  }
  SendLinkedParamToEditor(paramIdx, kSourceHost);
  SendParamValueToEditor(paramIdx, param.Value(), false);
  // The host's UI thread: the follower's edit and a new latency are told here and now.
  if (followerIsNews) mHostCalls.ReportValue(move->follower, followerValue);
  mHostCalls.Route({.kind = HostCall::Kind::kLatencyChanged});
  return kResultOk;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API IPlugVST3::setComponentHandler(Vst::IComponentHandler* handler) try {
  if (handler != nullptr) handler->addRef();
  Vst::IComponentHandler* previous = nullptr;
  {
    std::lock_guard lock(mHandlerMutex);
    previous = std::exchange(mComponentHandler, handler);
  }
  if (previous != nullptr) previous->release();
  return kResultOk;
} catch (...) {
  return kInternalError;
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name) try {
  if (name == nullptr || std::strcmp(name, Vst::ViewType::kEditor) != 0) return nullptr;
  if (!EditorCanOpen()) return nullptr;
  return new vst3::Vst3EditorView(*this);
} catch (...) {
  return nullptr;
}

// --- IInfoListener ---

tresult PLUGIN_API IPlugVST3::setChannelContextInfos(Vst::IAttributeList* list) try {
  if (list == nullptr) return kInvalidArgument;
  // Names longer than this are cut; the text is always terminated within the buffer.
  Vst::TChar name[256] = {};
  if (list->getString(Vst::ChannelContext::kChannelNameKey, name, sizeof name - sizeof name[0]) != kResultTrue) {
    return kResultOk;
  }
  std::string utf8 = vst3::ToUtf8(name, std::size(name));
  mTrackName.Set(std::move(utf8));
  return kResultOk;
} catch (...) {
  return kInternalError;
}

std::string IPlugVST3::HostTrackName() const {
  return mTrackName.Get();
}

}  // namespace qt
