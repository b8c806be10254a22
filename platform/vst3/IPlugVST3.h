#pragma once

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/HostCallRouter.h"
#include "platform/framework/GuardedText.h"
#include "platform/framework/IPlugAPIBase.h"
#include "platform/framework/IPlugProcessor.h"
#include "platform/framework/SharedEditorThread.h"
#include "platform/framework/ThreadMark.h"
#include "platform/framework/RefCount.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qt {

namespace vst3 {
class Vst3EditorView;
}

// The framework's VST 3 wrapper: one object is component and controller at once. Its editor work
// runs on the library's shared editor thread; it hands the host's buffers to the framework's
// processing entry, and adds the host's bypass parameter right after the plug-in's own, handling it
// itself.
//
// Calls into the host's component handler are never made while a lock of ours is held. Every
// value change the plug-in reports outside an edit the page began is wrapped in its own
// begin/perform/end edit; none is reported while a state is being restored. A host that sets a
// link leader on the controller hears of the follower there, on its own thread (inside the page's
// edit while one is open), as it hears of a new latency: the host knows the latency it last asked
// for, and is told when the settings ask for another. Once terminate returns, no call of ours is
// inside the host and none begins.
class IPlugVST3 : private SharedEditorThread,
                  public IPlugAPIBase,
                  public IPlugProcessor,
                  public Steinberg::Vst::IComponent,
                  public Steinberg::Vst::IAudioProcessor,
                  public Steinberg::Vst::IEditController,
                  public Steinberg::Vst::IProcessContextRequirements,
                  public Steinberg::Vst::ChannelContext::IInfoListener {
 public:
  IPlugVST3(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugVST3() override;

  // The host bypass parameter's id: right after the plug-in's own.
  Steinberg::Vst::ParamID HostBypassId() const { return static_cast<Steinberg::Vst::ParamID>(NParams()); }

  // FUnknown. The last release ends the instance's editor work, then deletes the instance; a task
  // of that work holds a reference while it runs, so the last release may come from it.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPluginBase.
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;

  // IComponent.
  Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
  Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
  Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
  Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                           Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
  Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                               Steinberg::Vst::RoutingInfo& outInfo) override;
  Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                            Steinberg::int32 index, Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
  // The state text, then the host-bypass flag as a little-endian int32. A restore is whole or
  // refused (kResultFalse, nothing changed); a stream that ends with the state text restores the
  // values and keeps the host-bypass flag.
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

  // IAudioProcessor.
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arr) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;

  // IEditController.
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::int32 PLUGIN_API getParameterCount() override;
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized,
                                                      Steinberg::Vst::String128 string) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                      Steinberg::Vst::ParamValue& normalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue normalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue plain) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  // The editor's view ("editor"): the page in our editor process, embedded in the host's X11
  // window. Null, with one line on standard error, when the editor process cannot run here.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // The view's side, on the host's UI thread. While a view with the host's run loop is attached,
  // the host calls our editor thread would make (edits, restarts, resizes) wait in HostCalls and
  // are made by RunHostCalls when the run loop calls back.
  void OnViewAttached(vst3::Vst3EditorView& view, std::uint32_t window, bool runLoopCallsBack);
  void OnViewRemoved();
  void OnViewResized(int width, int height);
  void RunHostCalls() { mHostCalls.RunQueued(); }
  const HostCallRouter& HostCalls() const { return mHostCalls; }

  // IProcessContextRequirements: the effect needs nothing of the host's transport.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override { return 0; }

  // IInfoListener: the host's channel (track) context; the name reaches the page.
  Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  // The channel name the host reported, UTF-8; empty until it does.
  std::string HostTrackName() const override;

 protected:
  void InformHostOfParamChange(int paramIdx, double normalized) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfPageParamChanges() override { mHostCalls.EndPageEdits(); }
  // One restart with the values flag, on the host's UI thread while a view with a run loop is open.
  void InformHostOfRestoredValues(const std::vector<int>& changed) override;
  // Only a change a block made is told, later and never from the audio thread: the host asks for
  // the latency after its own set-up and activation calls.
  void InformHostOfLatencyChange(int samples) override;
  // A mode the page picked may ask for another latency.
  void SendParameterValueFromUI(int paramIdx, double normalized) override;
  // The deferred latency change, told from the editor thread (through the view's run loop while a
  // view with one is open).
  void OnEditorNotice() override { mHostCalls.TellPendingLatency(); }
  void RequestHostEditorSize(int width, int height) override;
  // Hosts ask for the tail; there is nothing to tell them.
  void InformHostOfTailChange(int) override {}
  bool RetainForEditorWork() override;
  void ReleaseFromEditorWork() override { release(); }

 private:
  void ApplyInputParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  bool IsHostParam(Steinberg::Vst::ParamID id) const { return id <= HostBypassId(); }
  // Runs call with the host's handler, if any, holding a reference of its own and no lock.
  template <typename Call>
  void WithHandler(Call call);
  void MakeHostCall(const HostCall& call);
  // Whether the host asked for the latency and the settings now ask for another.
  bool HostLatencyIsStale() const;
  RelaxedAtomic<double>& ToldValue(int paramIdx) { return mToldValues[static_cast<std::size_t>(paramIdx)]; }
  void ForgetToldValues();

  RefCount mRefCount;
  bool mInitialized = false;
  int mChannels = 2;
  // The host's handler, used only off the audio thread; the lock guards the pointer only.
  std::mutex mHandlerMutex;
  Steinberg::Vst::IComponentHandler* mComponentHandler = nullptr;
  RelaxedAtomic<bool> mHostBypass{false};
  // What getLatencySamples last answered: the latency the host knows; -1 before it asked.
  RelaxedAtomic<int> mLatencyKnownToHost{-1};
  // Per parameter, the normalised value the host holds: the last it was told through its handler or
  // sent in a block; NaN when it may hold another since (a block reported a follower, a state was
  // restored).
  std::unique_ptr<RelaxedAtomic<double>[]> mToldValues;
  // Blocks whose parameter changes were applied (released after the values they stored); whether
  // the host processes; the page ended an edit that the host has not heard end yet; and the count
  // of blocks before which the host's values set on the controller may run ahead of the blocks.
  std::atomic<std::uint64_t> mBlocksApplied{0};
  RelaxedAtomic<bool> mProcessing{false};
  RelaxedAtomic<bool> mPageEditEnding{false};
  RelaxedAtomic<std::uint64_t> mSettledAtBlock{0};

  // Set by process on the audio thread, and by setState on the restoring thread, for their duration.
  ThreadMark mProcessThread;
  ThreadMark mRestoreThread;
  Steinberg::Vst::IParameterChanges* mOutputChanges = nullptr;

  GuardedText mTrackName;

  // The attached view, host UI thread only.
  vst3::Vst3EditorView* mView = nullptr;
  HostCallRouter mHostCalls;
};

}  // namespace qt
