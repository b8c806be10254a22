#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dsp/RelaxedAtomic.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/aax/AAX_IViewContainer.h"
#include "platform/aax/IPlugAAXView_Interface.h"
#include "platform/aax/LiveObjectCount.h"
#include "platform/framework/HostCallRouter.h"
#include "platform/framework/GuardedText.h"
#include "platform/framework/IPlugAPIBase.h"
#include "platform/framework/IPlugProcessor.h"
#include "platform/framework/RefCount.h"
#include "platform/framework/SharedEditorThread.h"
#include "platform/framework/ThreadMark.h"

namespace qt {

// The framework's AAX wrapper: the effect object the host makes with the effect's create
// procedure. Its editor work runs on the library's shared editor thread; the host's blocks go to the
// framework's processing entry. The host sets the parameters itself: the wrapper announces them
// only when the plug-in asks for it.
//
// The host's view is served by the editor object (AAX_CEffectGUI_IPLUG) on the host's
// user-interface thread. What our editor thread asks of the host (parameter touches, values and
// releases, editor sizes, latency) waits there for the host's next timer call while a view is
// open; sizes reach only the container of the view they were made for. The view's removal makes
// what waits and releases what the page touched; after it the page asks nothing more. Once
// Uninitialize returns, no call of ours is inside the host and none begins.
class IPlugAAX : private SharedEditorThread,
                 public IPlugAPIBase,
                 public IPlugProcessor,
                 public aax::AAX_IEffectParameters {
 public:
  // The parameter of index i is known to the host as the text of i + 1.
  static constexpr aax::AAX_CTypeID kStateChunkId = 0x51547374;  // 'QTst'

  IPlugAAX(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugAAX() override;

  // The effect's view object for the editor; the framework's version has none.
  virtual aax::IPlugAAXView_Interface* GetEmbeddedAaxView();

  // AAX_IEffectParameters. The last release ends the editor work, then deletes the instance; a
  // task of that work holds a reference while it runs, so the last release may come from it.
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  aax::AAX_Result Initialize(aax::AAX_IController* controller) override;
  aax::AAX_Result Uninitialize() override;
  aax::AAX_Result GetNumberOfParameters(std::int32_t* count) const override;
  aax::AAX_Result GetParameterNormalizedValue(const char* paramId, double* normalized) const override;
  aax::AAX_Result UpdateParameterNormalizedValue(const char* paramId, double normalized) override;
  aax::AAX_Result GetChunkSize(aax::AAX_CTypeID chunkId, std::uint32_t* size) override;
  aax::AAX_Result GetChunk(aax::AAX_CTypeID chunkId, void* data, std::uint32_t capacity, std::uint32_t* size) override;
  // A state that is refused changes nothing and answers AAX_ERROR_INVALID_ARGUMENT.
  aax::AAX_Result SetChunk(aax::AAX_CTypeID chunkId, const void* data, std::uint32_t size) override;
  aax::AAX_Result NotificationReceived(aax::AAX_CTypeID type, const void* data, std::uint32_t size) override;
  void RenderAudio(const float* const* inputs, std::int32_t nInputs, float* const* outputs, std::int32_t nOutputs,
                   std::int32_t nFrames) override;

  // The editor object's side, on the host's user-interface thread. A view opens the editor in the
  // native window with make and then stores its container in the view object; removing it drops
  // the container and what was asked of it, and closes the editor.
  void OnViewCreated(aax::AAX_IViewContainer& container, const MakeWebView& make);
  void OnViewRemoved();
  // The host's timer call: what our editor thread asked of the host reaches it, the editor sizes
  // the stored view's container. Returns the last size asked for, if any.
  std::optional<aax::AAX_Point> RunHostCalls();
  const HostCallRouter& HostCalls() const { return mHostCalls; }

  // The track name the host reported, UTF-8; empty until it does.
  std::string HostTrackName() const override;

  // The parameter index of a host identifier, or -1.
  int ParamIndexOf(const char* paramId) const;

 protected:
  void InformHostOfParamChange(int paramIdx, double normalized) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfPageParamChanges() override { mHostCalls.EndPageEdits(); }
  // An update of each changed parameter.
  void InformHostOfRestoredValues(const std::vector<int>& changed) override;
  // Told from the editor thread: never from the audio thread.
  void InformHostOfLatencyChange(int samples) override;
  void OnEditorNotice() override { mHostCalls.TellPendingLatency(); }
  void InformHostOfTailChange(int) override {}
  void RequestHostEditorSize(int width, int height) override;
  bool RetainForEditorWork() override;
  void ReleaseFromEditorWork() override { Release(); }

 private:
  void MakeHostCall(const HostCall& call);
  bool RestoringOnThisThread() const;

  aax::LiveObject mLiveObject;
  RefCount mRefCount;
  std::atomic<aax::AAX_IController*> mController{nullptr};
  // Set by SetChunk on the restoring thread for its duration: the host hears nothing of a restore.
  ThreadMark mRestoreThread;
  GuardedText mTrackName;
  // The size last asked of the stored view's container at a timer call; host UI thread only.
  std::optional<aax::AAX_Point> mAskedSize;
  HostCallRouter mHostCalls;
};

}  // namespace qt
