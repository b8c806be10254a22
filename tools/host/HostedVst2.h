/*
 * Puts one VST 2 library, and the single instance opened from it, behind HostedPlugin; the private
 * constructor leaves Load as the only way to build one. The library is declared first, so it is
 * destroyed after the instance, and the destructor also resets the instance explicitly. State
 * passes straight through to GetChunk and SetChunk with true, and every other call forwards to the
 * instance.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/host/HostedPlugin.h"
#include "tools/host/Vst2Instance.h"
#include "tools/host/Vst2Library.h"

namespace qt::host {

// A VST 2 library as qtrelix-host drives it: one opened instance; its state is the program chunk.
class HostedVst2 final : public HostedPlugin {
 public:
  static std::unique_ptr<HostedVst2> Load(const std::string& path, std::string* error);
  ~HostedVst2() override { mInstance.reset(); }

  void PrintInfo() override;
  std::vector<std::uint8_t> SaveState() override { return mInstance->GetChunk(true); }
  bool RestoreState(const std::vector<std::uint8_t>& bytes) override { return mInstance->SetChunk(true, bytes); }
  bool Prepare(double sampleRate, int maxBlockSize, int channels) override;
  bool SetFromText(const std::string& name, const std::string& text) override;
  std::vector<std::string> ParameterNames() override;
  std::string ValueText(const std::string& name) override;
  std::string AcceptedTexts(const std::string& name) override;
  void Process(double** inputs, double** outputs, int frames) override { mInstance->Process(inputs, outputs, frames); }

 private:
  HostedVst2() = default;

  Vst2Library mLibrary;  // outlives the instance
  std::unique_ptr<Vst2Instance> mInstance;
};

}  // namespace qt::host
