// qtrelix-host's VST 3 side: the bundle's factory, class 0, parameter changes with the next block.
#include "tools/host/HostedVst3.h"

#include <cstdio>
#include <utility>

#include "platform/vst3/Vst3Text.h"

namespace qt::host {

// The module must load before its factory is asked for an instance. On failure *error comes from
// the module's Error(), or is passed on to PluginInstance::Create.
std::unique_ptr<HostedVst3> HostedVst3::Load(const std::string& path, std::string* error) {
  auto hosted = std::unique_ptr<HostedVst3>(new HostedVst3());
  if (!hosted->mModule.Load(path)) {
    *error = hosted->mModule.Error();
    return nullptr;
  }
  hosted->mInstance = PluginInstance::Create(hosted->mModule.Factory(), error);
  if (!hosted->mInstance) return nullptr;
  return hosted;
}

void HostedVst3::PrintInfo() {
  Steinberg::IPluginFactory* factory = mModule.Factory();
  Steinberg::PFactoryInfo factoryInfo{};
  factory->getFactoryInfo(&factoryInfo);
  Steinberg::PClassInfo2 classInfo{};
  // Only class 0 is described, the same class PluginInstance::Create builds. Without
  // IPluginFactory2, classInfo stays zeroed and its fields print empty.
  if (auto* factory2 = Steinberg::FUnknownPtr<Steinberg::IPluginFactory2>(factory).getInterface()) {
    factory2->getClassInfo2(0, &classInfo);
  }
  std::printf("%s by %s: %s, %s, version %s (%s)\n", classInfo.name, factoryInfo.vendor, classInfo.category,
              classInfo.subCategories, classInfo.version, classInfo.sdkVersion);
  for (const auto& p : mInstance->Parameters()) {
    // Each parameter's default normalized value is turned into the plug-in's own text for display.
    std::printf("  [%u] %-22s %-8s default %s\n", p.id, vst3::ToUtf8(p.title).c_str(), vst3::ToUtf8(p.units).c_str(),
                mInstance->ValueText(p.id, p.defaultNormalizedValue).c_str());
  }
}

std::vector<std::uint8_t> HostedVst3::SaveState() { return mInstance->SaveState(); }

bool HostedVst3::RestoreState(const std::vector<std::uint8_t>& bytes) { return mInstance->RestoreState(bytes); }

bool HostedVst3::Prepare(double sampleRate, int maxBlockSize, int channels) {
  return mInstance->Prepare(sampleRate, maxBlockSize, channels, Steinberg::Vst::kSample64);
}

bool HostedVst3::SetFromText(const std::string& name, const std::string& text) {
  const auto id = mInstance->FindParameter(name);
  // An unknown name becomes nullopt at once, so an unknown name and a refused text both return
  // false.
  const auto value = id ? mInstance->ValueFromText(*id, text) : std::nullopt;
  if (!value) return false;
  // The controller gets the value directly, so ValueText shows it at once. The same value is
  // queued at sample offset 0 so the processor receives it in the next Process call.
  mInstance->Controller()->setParamNormalized(*id, *value);
  mPendingChanges.Add(*id, 0, *value);
  return true;
}

// Searches linearly by UTF-8 title, fetching every parameter info on each call; when titles
// repeat, the first match wins.
std::optional<Steinberg::Vst::ParameterInfo> HostedVst3::Parameter(const std::string& name) const {
  for (const Steinberg::Vst::ParameterInfo& info : mInstance->Parameters()) {
    if (vst3::ToUtf8(info.title) == name) return info;
  }
  return std::nullopt;
}

std::vector<std::string> HostedVst3::ParameterNames() {
  std::vector<std::string> names;
  for (const Steinberg::Vst::ParameterInfo& info : mInstance->Parameters()) names.push_back(vst3::ToUtf8(info.title));
  return names;
}

std::string HostedVst3::ValueText(const std::string& name) {
  const auto info = Parameter(name);
  if (!info) return {};
  return WithUnit(mInstance->ValueText(info->id, mInstance->Controller()->getParamNormalized(info->id)),
                  vst3::ToUtf8(info->units));
}

// A stepped parameter lists its texts; a continuous one gives its two ends.
std::string HostedVst3::AcceptedTexts(const std::string& name) {
  const auto info = Parameter(name);
  if (!info) return {};
  if (info->stepCount > 0) {
    std::vector<std::string> texts;
    // The steps are spaced evenly over 0 to 1: stepCount 2 gives three texts at 0, 0.5 and 1.0,
    // and stepCount 1 gives two.
    for (int step = 0; step <= info->stepCount; ++step) {
      texts.push_back(mInstance->ValueText(info->id, static_cast<double>(step) / info->stepCount));
    }
    return OneOfTexts(texts);
  }
  // A continuous parameter is described by its texts at normalized 0 and 1, with its units after
  // the high end.
  return NumberRange(mInstance->ValueText(info->id, 0.0), mInstance->ValueText(info->id, 1.0),
                     vst3::ToUtf8(info->units));
}

void HostedVst3::Process(double** inputs, double** outputs, int frames) {
  // The queued changes go to the plug-in as inputParameterChanges once and are then dropped, so a
  // setting reaches only the next block.
  mInstance->Process(inputs, outputs, frames, &mPendingChanges, nullptr);
  mPendingChanges.Clear();
}

}  // namespace qt::host
