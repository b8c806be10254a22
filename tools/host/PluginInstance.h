#pragma once

#include "tools/host/ComponentHandler.h"
#include "tools/host/HostApplication.h"
#include "tools/host/ParameterChanges.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qt::host {

// One effect instance of a single-component VST 3 class, driven the way a host drives it.
class PluginInstance {
 public:
  // Creates class 0 of the factory and initialises it; null with *error set on failure.
  static std::unique_ptr<PluginInstance> Create(Steinberg::IPluginFactory* factory, std::string* error);
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  // Bus arrangements for the channel count, setupProcessing, setActive(true), setProcessing(true).
  bool Prepare(double sampleRate, int maxBlockSize, int channels, Steinberg::int32 sampleSize);
  void Stop();
  // The latency the plug-in reported when it was last prepared.
  int Latency() const { return mLatency; }

  // One process call on planar buffers of the prepared channel count; null inputs: no input bus.
  Steinberg::tresult Process(double** inputs, double** outputs, int frames, ParameterChanges* inputChanges,
                             ParameterChanges* outputChanges);
  Steinberg::tresult Process(float** inputs, float** outputs, int frames, ParameterChanges* inputChanges,
                             ParameterChanges* outputChanges);

  std::vector<Steinberg::Vst::ParameterInfo> Parameters() const;
  std::optional<Steinberg::Vst::ParamID> FindParameter(const std::string& title) const;
  std::string ValueText(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) const;
  std::optional<Steinberg::Vst::ParamValue> ValueFromText(Steinberg::Vst::ParamID id, const std::string& text) const;

  // What the host keeps in its project: the component state; restoring also informs the controller.
  std::vector<std::uint8_t> SaveState() const;
  bool RestoreState(const std::vector<std::uint8_t>& bytes);

  Steinberg::Vst::IComponent* Component() const { return mComponent; }
  Steinberg::Vst::IAudioProcessor* Processor() const { return mProcessor; }
  Steinberg::Vst::IEditController* Controller() const { return mController; }
  ComponentHandler& Handler() { return *mHandler; }
  int Channels() const { return mChannels; }

 private:
  PluginInstance() = default;
  Steinberg::tresult ProcessBuffers(void** inputs, void** outputs, int frames, Steinberg::int32 sampleSize,
                                    ParameterChanges* inputChanges, ParameterChanges* outputChanges);

  HostApplication mHostApplication;
  ComponentHandler* mHandler = new ComponentHandler;  // our reference, released at the end
  Steinberg::Vst::IComponent* mComponent = nullptr;
  Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
  Steinberg::Vst::IEditController* mController = nullptr;
  bool mInitialized = false;
  bool mActive = false;
  bool mProcessing = false;
  int mChannels = 0;
  int mLatency = 0;
  Steinberg::int32 mSampleSize = Steinberg::Vst::kSample64;
};

}  // namespace qt::host
