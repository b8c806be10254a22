/*
 * Puts a VST 3 module, and the PluginInstance created from its factory, behind HostedPlugin; the
 * private constructor leaves Load as the only way to build one. SetFromText changes the controller
 * at once and queues the same value in mPendingChanges for the next Process. The module is
 * declared first so it outlives the instance, and the destructor resets the instance first anyway.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/host/HostedPlugin.h"
#include "tools/host/ParameterChanges.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst3Module.h"

namespace qt::host {

// A VST 3 bundle as qtrelix-host drives it.
class HostedVst3 final : public HostedPlugin {
 public:
  static std::unique_ptr<HostedVst3> Load(const std::string& path, std::string* error);
  ~HostedVst3() override { mInstance.reset(); }

  void PrintInfo() override;
  std::vector<std::uint8_t> SaveState() override;
  bool RestoreState(const std::vector<std::uint8_t>& bytes) override;
  bool Prepare(double sampleRate, int maxBlockSize, int channels) override;
  bool SetFromText(const std::string& name, const std::string& text) override;
  std::vector<std::string> ParameterNames() override;
  std::string ValueText(const std::string& name) override;
  std::string AcceptedTexts(const std::string& name) override;
  void Process(double** inputs, double** outputs, int frames) override;

 private:
  HostedVst3() = default;
  std::optional<Steinberg::Vst::ParameterInfo> Parameter(const std::string& name) const;

  Vst3Module mModule;  // outlives the instance
  std::unique_ptr<PluginInstance> mInstance;
  ParameterChanges mPendingChanges;
};

}  // namespace qt::host
