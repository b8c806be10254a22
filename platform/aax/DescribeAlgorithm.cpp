/*
 * Builds one algorithm component on an effect descriptor from an AaxSetupInfo record.
 * DescribeAlgorithm asks the descriptor for a component and adds its nodes. It then fills a
 * property map from the record, registers that map with the process procedure and finally adds the
 * component. Check and Require turn every failing result or null object into an AaxFailure, so the
 * first failure stops all later steps.
 */
#include "platform/aax/DescribeAlgorithm.h"

namespace qt::aax {

namespace {

// Every descriptor call passes through here, so no failing result is ignored.
void Check(AAX_Result result) {
  if (result != AAX_SUCCESS) throw AaxFailure(result);
}

template <typename T>
T& Require(T* object) {
  // A descriptor or component that cannot make its child object gives the caller
  // AAX_ERROR_NULL_OBJECT.
  if (object == nullptr) throw AaxFailure(AAX_ERROR_NULL_OBJECT);
  return *object;
}

void DescribeNodes(AAX_IComponentDescriptor& component, const AaxSetupInfo& setup) {
  using enum AAX_EMIDINodeType;
  Check(component.AddAudioIn());
  Check(component.AddAudioOut());
  if (setup.mNeedsGlobalMIDI) {
    Check(component.AddMIDINode(kGlobal, setup.mGlobalMIDINodeName.c_str(), setup.mGlobalMIDIEventMask));
  }
  if (setup.mNeedsInputMIDI) {
    Check(component.AddMIDINode(kLocalInput, setup.mInputMIDINodeName.c_str(), setup.mInputMIDIChannelMask));
    // The additional nodes reuse the first node's name and mask: mNumAdditionalInputMIDINodes = 2
    // yields three local input nodes. A count of zero or less adds none.
    for (int i = 0; i < setup.mNumAdditionalInputMIDINodes; ++i) {
      Check(component.AddMIDINode(kLocalInput, setup.mInputMIDINodeName.c_str(), setup.mInputMIDIChannelMask));
    }
  }
  if (setup.mNeedsOutputMIDI) {
    Check(component.AddMIDINode(kLocalOutput, setup.mOutputMIDINodeName.c_str(), setup.mOutputMIDIChannelMask));
  }
  // The transport node is always given a mask of 0.
  if (setup.mNeedsTransport) Check(component.AddMIDINode(kTransport, setup.mTransportMIDINodeName.c_str(), 0));
  if (setup.mNumMeters > 0 && setup.mMeterIDs != nullptr) {
    Check(component.AddMeters(setup.mMeterIDs, static_cast<std::uint32_t>(setup.mNumMeters)));
  }
  if (setup.mWantsSideChain) Check(component.AddSideChainIn());
  // The count is clamped to the array size: 40 requested stems describe only the first 32 names
  // and formats. A negative count describes none.
  const int auxOutputs = setup.mNumAuxOutputStems < kMaxAuxOutputStems ? setup.mNumAuxOutputStems : kMaxAuxOutputStems;
  for (int i = 0; i < auxOutputs; ++i) {
    const auto k = static_cast<std::size_t>(i);
    Check(component.AddAuxOutputStem(setup.mAuxOutputStemFormats[k], setup.mAuxOutputStemNames[k].c_str()));
  }
}

void DescribeProperties(AAX_IPropertyMap& properties, const AaxSetupInfo& setup) {
  using enum AAX_EProperty;
  // Identifiers and stem formats are unsigned codes. The cast carries their bits unchanged into
  // the map's signed value.
  const auto add = [&properties](AAX_EProperty property, std::uint32_t value) {
    Check(properties.AddProperty(property, static_cast<std::int32_t>(value)));
  };
  add(kManufacturerID, setup.mManufacturerID);
  add(kProductID, setup.mProductID);
  add(kPlugInID_Native, setup.mPluginID);
  add(kPlugInID_AudioSuite, setup.mAudioSuiteID);
  add(kInputStemFormat, setup.mInputStemFormat);
  add(kOutputStemFormat, setup.mOutputStemFormat);
  // Going through unsigned and back to signed leaves a negative latency unchanged in the map.
  add(kLatencyContribution, static_cast<std::uint32_t>(setup.mLatency));
  add(kCanBypass, setup.mCanBypass ? 1 : 0);
  // A newly built record supplies the starting values, so these two properties appear only when
  // the record departs from them. For example, mSupportsMultiMono false adds kSupportsMultiMono =
  // 0.
  const AaxSetupInfo defaults;
  if (setup.mUsesHostGeneratedGUI != defaults.mUsesHostGeneratedGUI) {
    add(kUsesHostGeneratedGUI, setup.mUsesHostGeneratedGUI ? 1 : 0);
  }
  if (setup.mSupportsMultiMono != defaults.mSupportsMultiMono)
    add(kSupportsMultiMono, setup.mSupportsMultiMono ? 1 : 0);
}

}  // namespace

AAX_Result DescribeAlgorithm(AAX_IEffectDescriptor& descriptor, const AaxSetupInfo& setup) {
  AAX_IComponentDescriptor& component = Require(descriptor.NewComponentDescriptor());
  DescribeNodes(component, setup);
  AAX_IPropertyMap& properties = Require(component.NewPropertyMap());
  DescribeProperties(properties, setup);
  // The component reaches the descriptor only after its map is registered, so a failure at any
  // earlier step leaves it out of the descriptor.
  Check(component.AddProcessProc(&properties));
  Check(descriptor.AddComponent(&component));
  return AAX_SUCCESS;
}

}  // namespace qt::aax
