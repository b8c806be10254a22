// qtrelix-host's VST 2 side: the library's VSTPluginMain, one opened instance driven through its record.
#include "tools/host/HostedVst2.h"

#include <cstdio>

namespace qt::host {

// The library is loaded before the instance is made from it. A failed load returns null with
// *error taken from Error(), and *error is passed on to Vst2Instance::Create.
std::unique_ptr<HostedVst2> HostedVst2::Load(const std::string& path, std::string* error) {
  auto hosted = std::unique_ptr<HostedVst2>(new HostedVst2());
  if (!hosted->mLibrary.Load(path)) {
    *error = hosted->mLibrary.Error();
    return nullptr;
  }
  hosted->mInstance = Vst2Instance::Create(hosted->mLibrary, error);
  if (!hosted->mInstance) return nullptr;
  // This instance is opened once and renders every block; AcceptedTexts opens a separate scratch
  // instance of its own.
  hosted->mInstance->Open();
  return hosted;
}

void HostedVst2::PrintInfo() {
  // Both buffers are zero-filled, so printf prints an empty string when the plug-in writes nothing
  // into them.
  char name[vst2::kNameSize] = {};
  char vendor[vst2::kVendorTextSize] = {};
  mInstance->Dispatch(vst2::kOpGetEffectName, 0, 0, name);
  mInstance->Dispatch(vst2::kOpGetVendorString, 0, 0, vendor);
  const vst2::PluginRecord& record = mInstance->Record();
  std::printf("%s by %s: VST 2 effect, version %d, unique ID 0x%08X, %d in, %d out\n", name, vendor, record.version,
              static_cast<unsigned>(record.uniqueId), record.numInputs, record.numOutputs);
  for (int i = 0; i < record.numParams; ++i) {
    std::printf("  [%d] %-22s %-8s value %s\n", i, mInstance->ParamText(vst2::kOpGetParamName, i).c_str(),
                mInstance->ParamText(vst2::kOpGetParamLabel, i).c_str(),
                mInstance->ParamText(vst2::kOpGetParamDisplay, i).c_str());
  }
}

bool HostedVst2::Prepare(double sampleRate, int maxBlockSize, int channels) {
  return mInstance->Prepare(sampleRate, maxBlockSize, channels);
}

bool HostedVst2::SetFromText(const std::string& name, const std::string& text) {
  // An unknown name gives no index, and the && then skips SetParamFromText and returns false.
  const auto index = mInstance->FindParameter(name);
  return index && mInstance->SetParamFromText(*index, text);
}

std::vector<std::string> HostedVst2::ParameterNames() {
  std::vector<std::string> names;
  for (int i = 0; i < mInstance->Record().numParams; ++i) {
    names.push_back(mInstance->ParamText(vst2::kOpGetParamName, i));
  }
  return names;
}

std::string HostedVst2::ValueText(const std::string& name) {
  const auto index = mInstance->FindParameter(name);
  // An unknown name gives an empty string.
  if (!index) return {};
  return WithUnit(mInstance->ParamText(vst2::kOpGetParamDisplay, *index),
                  mInstance->ParamText(vst2::kOpGetParamLabel, *index));
}

// VST 2 tells neither a parameter's range nor its steps: an instance of its own, not the one that
// renders, shows the texts of evenly spaced values. Few different texts make a stepped parameter.
std::string HostedVst2::AcceptedTexts(const std::string& name) {
  constexpr int kSamples = 100;
  constexpr std::size_t kMostListedTexts = 16;
  const auto index = mInstance->FindParameter(name);
  std::string error;
  // Create is only tried for a known name. An unknown name or a failed Create returns an empty
  // string, and the error text is dropped.
  const std::unique_ptr<Vst2Instance> scratch = index ? Vst2Instance::Create(mLibrary, &error) : nullptr;
  if (!scratch) return {};
  scratch->Open();
  std::vector<std::string> texts;
  // kSamples of 100 with <= gives 101 values: 0.00, 0.01, up to 1.00.
  for (int i = 0; i <= kSamples; ++i) {
    scratch->SetParameter(*index, static_cast<float>(i) / kSamples);
    std::string text = scratch->ParamText(vst2::kOpGetParamDisplay, *index);
    // A text is kept only when it differs from the one before, so runs of repeats collapse. A text
    // that comes back after a different one is listed again.
    if (texts.empty() || texts.back() != text) texts.push_back(std::move(text));
  }
  // Example: a switch that shows off below 0.5 and on above gives two texts, "one of off, on". A
  // gain that shows 101 different numbers gives a range from the first text to the last, with the
  // label as its unit.
  if (texts.size() <= kMostListedTexts) return OneOfTexts(texts);
  return NumberRange(texts.front(), texts.back(), scratch->ParamText(vst2::kOpGetParamLabel, *index));
}

}  // namespace qt::host
