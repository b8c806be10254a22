/*
 * Adapts the framework's plug-in to the host's effect interface. The host's parameter, state,
 * notification and audio calls land on the plug-in, while the plug-in's notices to the host go
 * through mHostCalls, which queues or forwards them to MakeHostCall. Initialize stores the
 * controller and opens that queue; Uninitialize closes the queue before clearing the controller,
 * so MakeHostCall finds no controller afterwards. On the editor side, view creation and removal
 * are handed on, and RunHostCalls drains the queued calls and reports any view size the page asked
 * for.
 */
#include "platform/aax/IPlugAAX.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/aax/AAX_IViewContainer.h"
#include "platform/framework/StateChunk.h"
#include "platform/framework/ThreadMark.h"

namespace qt {

using namespace aax;

namespace {

// A saved state is about half a kilobyte; anything far larger is not ours.
constexpr std::uint32_t kMaxStateBytes = 1 << 24;
// Longer names reported by the host are cut.
constexpr std::uint32_t kMaxTrackNameBytes = 1024;
// ParamIndexOf reads at most one byte past this length, so it never scans a host string beyond 17
// bytes.
constexpr std::size_t kMaxParamIdLength = 16;
constexpr std::uint32_t kHostNameSize = 256;

// Host identifiers are 1-based decimal text, so index 0 becomes "1". ParamIndexOf reverses this.
std::string ParamId(int paramIdx) { return std::to_string(paramIdx + 1); }

}  // namespace

// mHostCalls is built with the parameter count and the base's loop, and it runs each call through
// MakeHostCall.
IPlugAAX::IPlugAAX(const InstanceInfo& info, const PluginConfig& config)
    : IPlugAPIBase(WithEditorLoop(info, SharedEditorThread::Loop()), config),
      IPlugProcessor(config),
      mHostCalls(NParams(), IPlugAPIBase::Loop(), [this](const HostCall& call) { MakeHostCall(call); }) {
  SetHostCalls(mHostCalls);
}

IPlugAAX::~IPlugAAX() = default;

IPlugAAXView_Interface* IPlugAAX::GetEmbeddedAaxView() { return nullptr; }

std::uint32_t IPlugAAX::AddRef() { return mRefCount.Add(); }

std::uint32_t IPlugAAX::Release() {
  const std::uint32_t remaining = mRefCount.Release();
  if (remaining == 0) {
    // Editor work is stopped before the object is deleted.
    StopEditorWork();
    delete this;
  }
  return remaining;
}

bool IPlugAAX::RetainForEditorWork() { return mRefCount.TryAdd(); }

// The host's calls that do work end any exception as their failure: nothing may unwind into the host.
AAX_Result IPlugAAX::Initialize(AAX_IController* controller) try {
  // A null controller is refused before anything is stored or opened.
  if (controller == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  mController.store(controller);
  mHostCalls.OpenInstance();
  char hostName[kHostNameSize] = {};
  // The buffer starts zeroed and the host is offered one byte less than its size, so the name
  // stays terminated even when the host fills its whole allowance.
  if (controller->GetHostName(hostName, kHostNameSize - 1) == AAX_SUCCESS)
    SetHost(std::string_view(hostName, strnlen(hostName, kHostNameSize)));
  double sampleRate = 0.0;
  // If the sample-rate query fails, SetUpProcessing runs with the rate already held.
  if (controller->GetSampleRate(&sampleRate) == AAX_SUCCESS) SetSampleRate(sampleRate);
  if (!SetUpProcessing(SampleRate(), BlockSize())) return AAX_ERROR_UNKNOWN_EXCEPTION;
  if (AnnouncesAllParamsOnInit()) AnnounceAllParams(kSourceAnnouncement);
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

// The host may delete its controller once this returns: none of our calls begins any more, and our
// editor thread's call under way ends first, or, held in the host past the close's bound, returns
// later into this instance, which the task making it keeps alive.
AAX_Result IPlugAAX::Uninitialize() {
  mHostCalls.CloseInstance();
  mController.store(nullptr);
  return AAX_SUCCESS;
}

int IPlugAAX::ParamIndexOf(const char* paramId) const {
  if (paramId == nullptr) return -1;
  const std::string_view text(paramId, strnlen(paramId, kMaxParamIdLength + 1));
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // This rejects trailing text, overflow and numbers outside the parameter range. For example, "0"
  // gives -1 and fails IsParamIndex, while "3" gives index 2.
  if (error != std::errc() || end != text.data() + text.size() || !IsParamIndex(number - 1)) return -1;
  return number - 1;
}

AAX_Result IPlugAAX::GetNumberOfParameters(std::int32_t* count) const {
  if (count == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *count = NParams();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterNormalizedValue(const char* paramId, double* normalized) const {
  const int paramIdx = ParamIndexOf(paramId);
  // The identifier is checked before the output pointer, so a bad identifier wins over a null
  // pointer.
  if (paramIdx < 0) return AAX_ERROR_INVALID_PARAMETER_ID;
  if (normalized == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  const IParam& param = ParamAt(paramIdx);
  *normalized = ParamToNormalized(param, param.Value());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::UpdateParameterNormalizedValue(const char* paramId, double normalized) try {
  const int paramIdx = ParamIndexOf(paramId);
  if (paramIdx < 0) return AAX_ERROR_INVALID_PARAMETER_ID;
  // NaN and infinities are refused. Finite values outside 0..1 are clamped, so 1.5 stores the
  // parameter's value at 1.
  if (!std::isfinite(normalized)) return AAX_ERROR_INVALID_ARGUMENT;
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, std::clamp(normalized, 0.0, 1.0)));
  // After the store, the change is applied, then linked parameters and the new value go to the
  // editor, all marked with the host as source.
  ApplyParamChange(paramIdx, kSourceHost, -1);
  SendLinkedParamToEditor(paramIdx, kSourceHost);
  SendParamValueToEditor(paramIdx, param.Value(), false);
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID chunkId, std::uint32_t* size) try {
  if (chunkId != kStateChunkId) return AAX_ERROR_INVALID_CHUNK_ID;
  if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  StateChunk chunk;
  // The size is found by writing a whole chunk. GetChunk writes the chunk again and checks it
  // against the host's capacity.
  WriteStateChunk(chunk);
  *size = static_cast<std::uint32_t>(chunk.Size());
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

AAX_Result IPlugAAX::GetChunk(AAX_CTypeID chunkId, void* data, std::uint32_t capacity, std::uint32_t* size) try {
  if (chunkId != kStateChunkId) return AAX_ERROR_INVALID_CHUNK_ID;
  if (data == nullptr || size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  StateChunk chunk;
  // A failed write is reported as a size error as well.
  if (!WriteStateChunk(chunk)) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  const auto bytes = static_cast<std::uint32_t>(chunk.Size());
  // When the host's buffer is too small, nothing is copied and *size is left as it was.
  if (bytes > capacity) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  std::memcpy(data, chunk.Data(), bytes);
  *size = bytes;
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID chunkId, const void* data, std::uint32_t size) try {
  if (chunkId != kStateChunkId) return AAX_ERROR_INVALID_CHUNK_ID;
  // A null pointer is accepted only with size zero, which gives an empty chunk.
  if (data == nullptr && size > 0) return AAX_ERROR_NULL_ARGUMENT;
  // Sizes above 1 << 24 bytes (16 MiB) are refused before any copy is made.
  if (size > kMaxStateBytes) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  StateChunk chunk;
  chunk.Append(data, static_cast<int>(size));
  int end = -1;
  {
    // While this scope lives, RestoringOnThisThread is true on this thread, so
    // InformHostOfParamChange reports nothing to the host during the read.
    const ThreadMark::Scope restoring(mRestoreThread);
    end = ReadStateChunk(chunk, 0);
  }
  if (end < 0) return AAX_ERROR_INVALID_ARGUMENT;  // refused whole: nothing changed
  // The editor receives every value only after the read succeeds.
  SendAllParamValuesToEditor();
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

AAX_Result IPlugAAX::NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size) try {
  // Other notification types are accepted and ignored.
  if (type != AAX_eNotificationEvent_TrackNameChanged) return AAX_SUCCESS;
  std::string name;
  if (data != nullptr) {
    const auto* text = static_cast<const char*>(data);
    const std::uint32_t length = std::min(size, kMaxTrackNameBytes);
    // At most size bytes are read, capped at 1024, and reading stops at the first zero byte:
    // "Bass\0xx" with size 7 gives "Bass". Null data sets an empty name.
    name.assign(text, std::find(text, text + length, '\0'));
  }
  mTrackName.Set(std::move(name));
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

std::string IPlugAAX::HostTrackName() const {
  return mTrackName.Get();
}

void IPlugAAX::RenderAudio(const float* const* inputs, std::int32_t nInputs, float* const* outputs,
                           std::int32_t nOutputs, std::int32_t nFrames) try {
  // A null array counts as zero channels. When there are frames to render, a single null channel
  // pointer skips the whole block, and nothing is written to the outputs.
  if (outputs == nullptr) nOutputs = 0;
  if (inputs == nullptr) nInputs = 0;
  if (nFrames > 0) {
    for (std::int32_t c = 0; c < nOutputs; ++c) {
      if (outputs[c] == nullptr) return;
    }
    for (std::int32_t c = 0; c < nInputs; ++c) {
      if (inputs[c] == nullptr) return;
    }
  }
  // Negative channel counts are passed on as zero.
  ProcessHostBuffers(inputs, std::max(0, nInputs), outputs, std::max(0, nOutputs), nFrames, false);
} catch (...) {
}

// --- host notices ---

bool IPlugAAX::RestoringOnThisThread() const { return mRestoreThread.IsThisThread(); }

// The page's values and the followers they move are edits; a follower the host's own update moves
// reaches it at once on its own thread, as an update.
void IPlugAAX::InformHostOfParamChange(int paramIdx, double normalized) {
  if (RestoringOnThisThread()) return;
  // On the editor loop thread the value is queued. On any other thread a valid index goes to the
  // host at once, on that thread.
  if (IPlugAPIBase::Loop().IsLoopThread()) {
    mHostCalls.ReportValue(paramIdx, normalized);
  } else if (IsParamIndex(paramIdx)) {
    MakeHostCall({.kind = HostCall::Kind::kPerformEdit, .paramIdx = paramIdx, .normalized = normalized});
  }
}

void IPlugAAX::BeginInformHostOfParamChange(int paramIdx) { mHostCalls.BeginEdit(paramIdx); }

void IPlugAAX::EndInformHostOfParamChange(int paramIdx) { mHostCalls.EndEdit(paramIdx); }

void IPlugAAX::InformHostOfRestoredValues(const std::vector<int>& changed) {
  for (const int paramIdx : changed) {
    const IParam& param = ParamAt(paramIdx);
    // Each restored parameter is routed as an edit, normalised from the value it holds at the time
    // of this call.
    mHostCalls.Route({.kind = HostCall::Kind::kPerformEdit,
                      .paramIdx = paramIdx,
                      .normalized = ParamToNormalized(param, param.Value())});
  }
}

void IPlugAAX::InformHostOfLatencyChange(int) {
  // Only a mark is queued here. The host's SetSignalLatency call comes later from MakeHostCall,
  // with Latency() read when that call runs.
  mHostCalls.MarkLatencyChanged();
  RaiseEditorNotice();
}

void IPlugAAX::MakeHostCall(const HostCall& call) {
  using Kind = HostCall::Kind;
  // Resize calls need no controller and go to the embedded view's container. The requested size is
  // kept for RunHostCalls and swapped into AAX_Point's height-first order, so 800x600 becomes
  // {600, 800}.
  if (call.kind == Kind::kResizeView) {
    IPlugAAXView_Interface* view = GetEmbeddedAaxView();
    AAX_IViewContainer* container = view != nullptr ? view->ViewContainer() : nullptr;
    if (container == nullptr) return;
    mAskedSize = AAX_Point{static_cast<float>(call.height), static_cast<float>(call.width)};
    container->SetViewSize(*mAskedSize);
    return;
  }
  AAX_IController* host = mController.load();
  // Once Uninitialize has cleared the controller, queued parameter and latency calls are dropped
  // here.
  if (host == nullptr) return;
  const std::string id = ParamId(call.paramIdx);
  switch (call.kind) {
    case Kind::kBeginEdit: host->TouchParameter(id.c_str()); break;
    case Kind::kPerformEdit: host->SetParameterNormalizedValue(id.c_str(), call.normalized); break;
    case Kind::kEndEdit: host->ReleaseParameter(id.c_str()); break;
    case Kind::kLatencyChanged: host->SetSignalLatency(Latency()); break;
    default: break;
  }
}

// --- the editor's view ---

void IPlugAAX::RequestHostEditorSize(int width, int height) {
  // Without an editor, resize requests are dropped.
  if (!Config().hasEditor) return;
  mHostCalls.RouteToUiThreadOnly({.kind = HostCall::Kind::kResizeView, .width = width, .height = height});
}

void IPlugAAX::OnViewCreated(AAX_IViewContainer& container, const MakeWebView& make) {
  mHostCalls.OpenEditor(/*hostCallsBackOnUiThread=*/true);
  // The make callable is copied into the task, which opens the editor on the editor thread.
  PostToEditor([this, make] { OpenEditor(make); });
  if (IPlugAAXView_Interface* view = GetEmbeddedAaxView()) view->SetViewContainer(&container);
}

// What the page changed reaches the host here, on its thread, and what it touched is released.
void IPlugAAX::OnViewRemoved() {
  CloseEditorOnHost();
  if (IPlugAAXView_Interface* view = GetEmbeddedAaxView()) view->SetViewContainer(nullptr);
}

std::optional<AAX_Point> IPlugAAX::RunHostCalls() {
  // The size is cleared first, so only a resize run during this pass is returned; the result is
  // empty when there was none.
  mAskedSize.reset();
  mHostCalls.RunQueued();
  return mAskedSize;
}

}  // namespace qt
