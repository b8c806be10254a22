#pragma once

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/IPlugAPIBase.h"
#include "platform/framework/IPlugProcessor.h"
#include "platform/vst3/EditorThread.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qt {

// The framework's VST 3 wrapper: one object is component and controller at once. It owns the
// instance's editor thread, hands ProcessBlock working copies of the host's input (the host's
// buffers are never written), converts 32-bit audio in buffers sized at setup, and adds the host's
// bypass parameter right after the plug-in's own, handling it itself.
class IPlugVST3 : private vst3::EditorThread,
                  public IPlugAPIBase,
                  public IPlugProcessor,
                  public Steinberg::Vst::IComponent,
                  public Steinberg::Vst::IAudioProcessor,
                  public Steinberg::Vst::IEditController,
                  public Steinberg::Vst::IProcessContextRequirements {
 public:
  IPlugVST3(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugVST3() override;

  // Runs the editor loop once the instance is fully built; the format entry calls it after creation.
  void StartEditorThread() { EditorThread::Start(); }

  // The host bypass parameter's id: right after the plug-in's own.
  Steinberg::Vst::ParamID HostBypassId() const { return static_cast<Steinberg::Vst::ParamID>(NParams()); }

  // FUnknown. The last release stops the editor thread, then deletes the instance.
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
  // The state text, then the host-bypass flag as a little-endian int32.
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
  // This build has no web-view runtime: hosts show their own controls.
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // IProcessContextRequirements: the effect needs nothing of the host's transport.
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override { return 0; }

 protected:
  void InformHostOfParamChange(int paramIdx, double normalized) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;
  // Always deferred to the editor loop: hosts must not be asked to restart from the audio thread.
  void InformHostOfLatencyChange(int samples) override;
  // Hosts ask for the tail; there is nothing to tell them.
  void InformHostOfTailChange(int) override {}

 private:
  // Marks the calling thread as inside process, so notices raised there go to the output changes.
  class ProcessScope;

  bool InProcessOnThisThread() const;
  void ApplyInputParameterChanges(Steinberg::Vst::IParameterChanges* changes);
  template <typename Sample>
  void ProcessAudio(Sample** inputs, Sample** outputs, int channels, int frames);
  void TellHostOfPendingLatency();
  bool IsHostParam(Steinberg::Vst::ParamID id) const { return id <= HostBypassId(); }
  template <typename Call>
  void WithHandler(Call call);

  std::atomic<Steinberg::int32> mRefCount{1};
  bool mInitialized = false;
  int mChannels = 2;
  // The host's handler, used only off the audio thread; the lock keeps it alive while in use.
  std::mutex mHandlerMutex;
  Steinberg::Vst::IComponentHandler* mComponentHandler = nullptr;
  RelaxedAtomic<bool> mHostBypass{false};
  RelaxedAtomic<bool> mLatencyChangePending{false};
  EditorLoop::TimerId mHostNoticeTimer = 0;

  // Set by process on the audio thread for its duration.
  std::atomic<std::thread::id> mProcessThread{};
  Steinberg::Vst::IParameterChanges* mOutputChanges = nullptr;

  // Working storage sized by setupProcessing: the input copy, and the output for 32-bit hosts.
  std::vector<std::vector<double>> mWorkInputs;
  std::vector<std::vector<double>> mWorkOutputs;
  std::vector<double*> mWorkInputPtrs;
  std::vector<double*> mWorkOutputPtrs;
};

}  // namespace qt
