/*
 * Drives one VST 3 class through its lifecycle. Create builds the component from class 0,
 * initializes it with the host application, and queries the processor and controller from that
 * same object. Prepare sets the buses and processing setup, then activates. Process wraps planar
 * buffers in ProcessData, and the destructor undoes these steps in reverse. Parameter and text
 * lookups go through the controller, and state moves through MemoryStream copies. mInitialized,
 * mActive and mProcessing record how far setup got, so Stop and the destructor undo only steps
 * that happened.
 */
#include "tools/host/PluginInstance.h"

#include "platform/vst3/Vst3Text.h"
#include "tools/host/MemoryStream.h"

#include <pluginterfaces/vst/vstspeaker.h>

namespace qt::host {

using namespace Steinberg;

std::unique_ptr<PluginInstance> PluginInstance::Create(IPluginFactory* factory, std::string* error) {
  PClassInfo info{};
  // Only class 0 is used; a null or empty factory fails before any instance exists.
  if (factory == nullptr || factory->countClasses() < 1 || factory->getClassInfo(0, &info) != kResultOk) {
    *error = "the factory lists no class";
    return nullptr;
  }
  // The instance is owned before the component is made, so each early return below destroys it,
  // and the destructor releases whatever was acquired so far.
  std::unique_ptr<PluginInstance> instance(new PluginInstance());
  void* object = nullptr;
  if (factory->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk || object == nullptr) {
    *error = "the factory created no component";
    return nullptr;
  }
  instance->mComponent = static_cast<Vst::IComponent*>(object);
  if (instance->mComponent->initialize(&instance->mHostApplication) != kResultOk) {
    *error = "initialize failed";
    return nullptr;
  }
  // Set only after initialize succeeds, so terminate runs only for an initialized component.
  instance->mInitialized = true;
  if (instance->mComponent->queryInterface(Vst::IAudioProcessor::iid, &object) != kResultOk) {
    *error = "the component is no audio processor";
    return nullptr;
  }
  instance->mProcessor = static_cast<Vst::IAudioProcessor*>(object);
  // The controller must be found on the component object itself; a class with a separate
  // controller fails here.
  if (instance->mComponent->queryInterface(Vst::IEditController::iid, &object) != kResultOk) {
    *error = "only single-component classes are supported";
    return nullptr;
  }
  instance->mController = static_cast<Vst::IEditController*>(object);
  // The destructor clears the handler again before it releases the controller.
  instance->mController->setComponentHandler(instance->mHandler);
  return instance;
}

PluginInstance::~PluginInstance() {
  // Stop runs first, so the plug-in leaves processing and active state before its interfaces go.
  // Release order is controller, then processor, then terminate and release of the component.
  Stop();
  if (mController != nullptr) {
    mController->setComponentHandler(nullptr);
    mController->release();
  }
  if (mProcessor != nullptr) mProcessor->release();
  if (mComponent != nullptr) {
    if (mInitialized) mComponent->terminate();
    mComponent->release();
  }
  mHandler->release();
}

bool PluginInstance::Prepare(double sampleRate, int maxBlockSize, int channels, int32 sampleSize) {
  // Stopping first lets Prepare be called again on a running instance, to change rate, block size
  // or channels.
  Stop();
  // Any channel count other than 1 becomes stereo, and the one arrangement is used for both the
  // single input bus and the single output bus.
  Vst::SpeakerArrangement arrangement = channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
  if (mProcessor->setBusArrangements(&arrangement, 1, &arrangement, 1) != kResultOk) return false;
  if (mProcessor->canProcessSampleSize(sampleSize) != kResultOk) return false;
  // Fields in order: process mode, symbolic sample size, maximum samples per block, sample rate.
  Vst::ProcessSetup setup{Vst::kRealtime, sampleSize, maxBlockSize, sampleRate};
  if (mProcessor->setupProcessing(setup) != kResultOk) return false;
  mComponent->activateBus(Vst::kAudio, Vst::kInput, 0, true);
  mComponent->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
  if (mComponent->setActive(true) != kResultOk) return false;
  mActive = true;
  mLatency = static_cast<int>(mProcessor->getLatencySamples());  // as hosts ask once the plug-in is active
  mProcessor->setProcessing(true);
  mProcessing = true;
  // mChannels and mSampleSize change only after every step has succeeded; a failure leaves the old
  // values, with the instance stopped.
  mChannels = channels;
  mSampleSize = sampleSize;
  return true;
}

void PluginInstance::Stop() {
  // Reverse of Prepare: processing is switched off before deactivation.
  if (mProcessing) mProcessor->setProcessing(false);
  if (mActive) mComponent->setActive(false);
  mProcessing = mActive = false;
}

tresult PluginInstance::ProcessBuffers(void** inputs, void** outputs, int frames, int32 sampleSize,
                                       ParameterChanges* inputChanges, ParameterChanges* outputChanges) {
  Vst::AudioBusBuffers in{};
  Vst::AudioBusBuffers out{};
  // Both buses use the channel count from the last successful Prepare.
  in.numChannels = out.numChannels = mChannels;
  if (sampleSize == Vst::kSample64) {
    in.channelBuffers64 = reinterpret_cast<Vst::Sample64**>(inputs);
    out.channelBuffers64 = reinterpret_cast<Vst::Sample64**>(outputs);
  } else {
    in.channelBuffers32 = reinterpret_cast<Vst::Sample32**>(inputs);
    out.channelBuffers32 = reinterpret_cast<Vst::Sample32**>(outputs);
  }
  Vst::ProcessData data;
  data.processMode = Vst::kRealtime;
  data.symbolicSampleSize = sampleSize;
  data.numSamples = frames;
  data.numOutputs = 1;
  // A null inputs pointer sends no input bus, so a call can produce output alone.
  data.numInputs = inputs != nullptr ? 1 : 0;
  data.inputs = inputs != nullptr ? &in : nullptr;
  data.outputs = &out;
  data.inputParameterChanges = inputChanges;
  data.outputParameterChanges = outputChanges;
  return mProcessor->process(data);
}

tresult PluginInstance::Process(double** inputs, double** outputs, int frames, ParameterChanges* inputChanges,
                                ParameterChanges* outputChanges) {
  // The two Process overloads differ only in the symbolic sample size, which makes ProcessBuffers
  // fill channelBuffers64 or channelBuffers32. The caller keeps it matching the size given to
  // Prepare.
  return ProcessBuffers(reinterpret_cast<void**>(inputs), reinterpret_cast<void**>(outputs), frames, Vst::kSample64,
                        inputChanges, outputChanges);
}

tresult PluginInstance::Process(float** inputs, float** outputs, int frames, ParameterChanges* inputChanges,
                                ParameterChanges* outputChanges) {
  return ProcessBuffers(reinterpret_cast<void**>(inputs), reinterpret_cast<void**>(outputs), frames, Vst::kSample32,
                        inputChanges, outputChanges);
}

std::vector<Vst::ParameterInfo> PluginInstance::Parameters() const {
  // The controller is asked again on every call. An entry whose getParameterInfo fails keeps its
  // value-initialized zeros.
  std::vector<Vst::ParameterInfo> infos(static_cast<size_t>(mController->getParameterCount()));
  for (size_t i = 0; i < infos.size(); ++i) mController->getParameterInfo(static_cast<int32>(i), infos[i]);
  return infos;
}

std::optional<Vst::ParamID> PluginInstance::FindParameter(const std::string& title) const {
  for (const Vst::ParameterInfo& info : Parameters()) {
    // When titles repeat, the first match wins.
    if (vst3::ToUtf8(info.title) == title) return info.id;
  }
  return std::nullopt;
}

std::string PluginInstance::ValueText(Vst::ParamID id, Vst::ParamValue normalized) const {
  Vst::String128 text{};
  // A value the controller refuses gives an empty string.
  if (mController->getParamStringByValue(id, normalized, text) != kResultOk) return {};
  return vst3::ToUtf8(text);
}

std::optional<Vst::ParamValue> PluginInstance::ValueFromText(Vst::ParamID id, const std::string& text) const {
  Vst::String128 wide{};
  vst3::ToString128(text, wide);
  Vst::ParamValue value = 0;
  if (mController->getParamValueByString(id, wide, value) != kResultOk) return std::nullopt;
  return value;
}

std::vector<std::uint8_t> PluginInstance::SaveState() const {
  MemoryStream stream;
  // A failed getState returns no bytes, which looks the same as an empty state.
  if (mComponent->getState(&stream) != kResultOk) return {};
  return stream.Bytes();
}

bool PluginInstance::RestoreState(const std::vector<std::uint8_t>& bytes) {
  // Component and controller get separate streams, so each reads the same bytes from position 0.
  MemoryStream forComponent(bytes);
  if (mComponent->setState(&forComponent) != kResultOk) return false;
  MemoryStream forController(bytes);
  // If the component accepts the state and the controller refuses it, the component keeps the new
  // state and the result is false.
  return mController->setComponentState(&forController) == kResultOk;
}

}  // namespace qt::host
