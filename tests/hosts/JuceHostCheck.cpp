// A JUCE 7 host (Debian's JUCE modules) loading the VST 3 bundle: it scans and instantiates it,
// moves parameters the way a host's own controls do (through its parameter objects, which reach the
// plug-in's controller on the message thread), processes audio on a thread of its own, and checks
// that its record of every parameter equals the plug-in's. JUCE's assertions are logged: one that
// fires (a restart asked off the message thread, say) shows on standard error, which the test reads.
// Prints "N passed, N failed". Usage: qt_juce_host_check BUNDLE
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

int gPassed = 0;
int gFailed = 0;

void Check(bool ok, const std::string& what) {
  (ok ? gPassed : gFailed) += 1;
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
}

// The plug-in's own controller, reached through the host's extension for VST 3 instances.
Steinberg::Vst::IEditController* ControllerOf(const juce::AudioPluginInstance& instance) {
  struct Visitor final : juce::ExtensionsVisitor {
    void visitVST3Client(const VST3Client& client) override {
      Steinberg::Vst::IComponent* component = client.getIComponentPtr();
      void* found = nullptr;
      if (component != nullptr &&
          component->queryInterface(Steinberg::Vst::IEditController::iid, &found) == Steinberg::kResultOk) {
        controller = static_cast<Steinberg::Vst::IEditController*>(found);
      }
    }
    Steinberg::Vst::IEditController* controller = nullptr;
  } visitor;
  instance.getExtensions(visitor);
  return visitor.controller;
}

// Every parameter as the host shows it equals the plug-in's value.
void CheckHostRecord(juce::AudioPluginInstance& instance, Steinberg::Vst::IEditController& controller,
                     const std::string& when) {
  for (juce::AudioProcessorParameter* parameter : instance.getParameters()) {
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter);
    if (hosted == nullptr) continue;
    const auto id = static_cast<Steinberg::Vst::ParamID>(hosted->getParameterID().getIntValue());
    const double plugin = controller.getParamNormalized(id);
    const float host = parameter->getValue();
    Check(std::abs(host - plugin) < 1e-6, when + ": \"" + parameter->getName(64).toStdString() + "\" " +
                                              std::to_string(host) + " in the host, " + std::to_string(plugin) +
                                              " in the plug-in");
  }
}

juce::AudioProcessorParameter* Named(juce::AudioPluginInstance& instance, const char* name) {
  for (juce::AudioProcessorParameter* parameter : instance.getParameters()) {
    if (parameter->getName(64) == name) return parameter;
  }
  return nullptr;
}

// A host's control moves a parameter: the processor has it with the next block, the controller on
// the message thread, which the host runs meanwhile; then blocks go on for a while.
void Move(juce::AudioPluginInstance& instance, const char* name, float value) {
  juce::AudioProcessorParameter* parameter = Named(instance, name);
  if (parameter == nullptr) {
    Check(false, std::string("the host shows \"") + name + "\"");
    return;
  }
  parameter->beginChangeGesture();
  parameter->setValueNotifyingHost(value);
  parameter->endChangeGesture();
  juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
  std::atomic<bool> processing{true};
  std::thread audio([&] {
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    while (processing.load()) {
      buffer.clear();
      instance.processBlock(buffer, midi);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  juce::MessageManager::getInstance()->runDispatchLoopUntil(400);  // several ticks of the plug-in's editor thread
  processing.store(false);
  audio.join();
  juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BUNDLE\n", argv[0]);
    return 2;
  }
  const juce::ScopedJuceInitialiser_GUI juce;
  juce::VST3PluginFormat format;
  juce::OwnedArray<juce::PluginDescription> found;
  format.findAllTypesForFile(found, argv[1]);
  Check(found.size() == 1, "the scan finds one plug-in");
  if (found.isEmpty()) return 1;
  juce::String error;
  std::unique_ptr<juce::AudioPluginInstance> instance = format.createInstanceFromDescription(*found[0], 48000.0, 512, error);
  Check(instance != nullptr, "the host instantiates it " + error.toStdString());
  if (instance == nullptr) return 1;
  Steinberg::Vst::IEditController* controller = ControllerOf(*instance);
  Check(controller != nullptr, "the plug-in's controller is reachable");
  if (controller == nullptr) return 1;

  CheckHostRecord(*instance, *controller, "after instantiation");
  instance->prepareToPlay(48000.0, 512);
  Check(instance->getLatencySamples() == 5, "\"Auto\" at 48 kHz: 5 samples of latency");
  Move(*instance, "Positive ceiling", 0.69f);  // -9.3 dB: "Link ceiling" moves the negative one
  Move(*instance, "Input", 0.7f);              // "Link I/O" moves "Output"
  Move(*instance, "Oversampling", 0.0f);       // "None"
  Check(instance->getLatencySamples() == 0, "\"None\": no latency");
  CheckHostRecord(*instance, *controller, "after the host's changes");
  controller->release();
  instance->releaseResources();
  instance.reset();

  std::printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}
