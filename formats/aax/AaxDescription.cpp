/*
 * Builds the AAX description of this library's one effect. DescribeAaxEffect takes a descriptor
 * from the collection and adds the names from AddEffectNames and a category. It adds one algorithm
 * per parsed channel configuration, each filled by FillAaxSetupInfo and passed to
 * DescribeAlgorithm, then both create procedures. It then registers the descriptor and sets the
 * maker and version. Results are ORed together, so any single failure makes the whole result fail.
 */
#include "formats/aax/AaxDescription.h"

#include <string>
#include <string_view>

#include "effect/EffectConfig.h"
#include "formats/aax/AaxCreateProcs.h"
#include "platform/aax/AAX_CEffectGUI_IPLUG.h"
#include "platform/aax/DescribeAlgorithm.h"
#include "platform/aax/TraceFailure.h"

namespace qt::aax {

namespace {

// The one text handed to TraceFailure for every failure in this file.
constexpr const char* kFailedCheck = "err == AAX_SUCCESS";
// No category bit: the host files the effect under none.
constexpr std::uint32_t kCategory = 0;
constexpr std::uint32_t kInputMIDIChannelMask = 1;
constexpr std::uint32_t kOutputMIDIChannelMask = 0xFFFF;

}  // namespace

// Example: "Quorva\nTrelix" adds "Quorva" and then "Trelix". "A\n\nB" adds only "A", because the
// empty segment stops the loop. An empty name adds nothing and returns AAX_SUCCESS.
AAX_Result AddEffectNames(AAX_ICollection& collection, AAX_IEffectDescriptor& descriptor, std::string_view name) {
  AAX_Result result = AAX_SUCCESS;
  while (true) {
    const std::size_t lineFeed = name.find('\n');
    const std::string segment(name.substr(0, lineFeed));
    if (segment.empty()) break;
    result |= descriptor.AddEffectName(segment.c_str());
    collection.AddCollectionName(segment.c_str());
    // This test must come before remove_prefix: npos + 1 wraps to 0, so the prefix would never
    // shrink and the loop would never end.
    if (lineFeed == std::string_view::npos) break;
    name.remove_prefix(lineFeed + 1);
  }
  return result;
}

void FillAaxSetupInfo(const AaxChannelConfig& config, AAX_CTypeID nativeId, AAX_CTypeID audioSuiteId,
                      AaxSetupInfo& setup) {
  const PluginConfig plugin = MakePluginConfig();
  const std::string midiNodeName = plugin.effectName + " Midi";
  // A configuration without buses asks for the stem format of 0 channels.
  setup.mInputStemFormat = StemFormatForChannels(config.inputBuses.empty() ? 0 : config.inputBuses.front());
  setup.mOutputStemFormat = StemFormatForChannels(config.outputBuses.empty() ? 0 : config.outputBuses.front());
  // Auxiliary outputs would each get a stem format and the name "Output <k + 2>": this plug-in has none.
  setup.mNumAuxOutputStems = static_cast<std::int32_t>(config.outputBuses.size()) - 1;
  // Bus 0 is the main output, so aux stem k takes bus k + 1. The second bound keeps the writes
  // inside the fixed aux arrays.
  for (int k = 0; k < setup.mNumAuxOutputStems && k < kMaxAuxOutputStems; ++k) {
    const auto aux = static_cast<std::size_t>(k);
    setup.mAuxOutputStemFormats[aux] = StemFormatForChannels(config.outputBuses[aux + 1]);
    setup.mAuxOutputStemNames[aux] = "Output " + std::to_string(k + 2);
  }
  setup.mManufacturerID = static_cast<AAX_CTypeID>(plugin.makerCode);
  setup.mProductID = static_cast<AAX_CTypeID>(plugin.productCode);
  setup.mPluginID = nativeId;
  setup.mAudioSuiteID = audioSuiteId;
  setup.mCanBypass = true;
  setup.mNeedsInputMIDI = plugin.midiIn;
  // The MIDI input and output nodes share the name "<effect name> Midi".
  setup.mInputMIDINodeName = midiNodeName;
  setup.mInputMIDIChannelMask = kInputMIDIChannelMask;
  setup.mNeedsOutputMIDI = plugin.midiOut;
  setup.mOutputMIDINodeName = midiNodeName;
  setup.mOutputMIDIChannelMask = kOutputMIDIChannelMask;
  setup.mNeedsTransport = true;
  setup.mLatency = plugin.latency;
}

AAX_Result DescribeAaxEffect(AAX_ICollection* collection) {
  AAX_IEffectDescriptor* descriptor = collection != nullptr ? collection->NewEffectDescriptor() : nullptr;
  // A null collection also ends here, before anything is dereferenced.
  if (descriptor == nullptr) return AAX_ERROR_NULL_OBJECT;
  const PluginConfig plugin = MakePluginConfig();

  AAX_Result result = AddEffectNames(*collection, *descriptor, plugin.effectName);
  result |= descriptor->AddEffectCategory(kCategory);

  const AaxChannelIo io = ParseChannelIo(plugin.channelIo);
  // The first half of kAaxTypeIds holds the native IDs and the second half the AudioSuite IDs, so
  // configuration i gets entries i and i + 2. Configurations past the second are not described.
  constexpr std::size_t kConfigs = std::size(kAaxTypeIds) / 2;
  for (std::size_t i = 0; i < io.configs.size() && i < kConfigs; ++i) {
    AaxSetupInfo setup;
    FillAaxSetupInfo(io.configs[i], kAaxTypeIds[i], kAaxTypeIds[i + kConfigs], setup);
    result |= DescribeAlgorithm(*descriptor, setup);
    // result accumulates, so after one failure the trace repeats for every later configuration.
    if (result != AAX_SUCCESS) TraceFailure(kFailedCheck);
  }

  result |= descriptor->AddCreateProc(&CreateAaxEffect, kEffectCreateProcId);
  result |= descriptor->AddCreateProc(&AAX_CEffectGUI_IPLUG::Create, kEditorCreateProcId);

  // Registration is tried only when every earlier step succeeded; otherwise the ORed failure is
  // returned unregistered.
  if (result == AAX_SUCCESS) result = collection->RegisterEffectInCollection(kAaxEffectId, descriptor);
  if (result != AAX_SUCCESS) TraceFailure(kFailedCheck);

  // The maker and version are set even when registration failed or was skipped.
  collection->SetCollectionMaker(plugin.makerName.c_str());
  collection->SetCollectionVersion(static_cast<std::uint32_t>(plugin.versionCode));
  return result;
}

}  // namespace qt::aax
