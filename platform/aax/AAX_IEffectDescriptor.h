#pragma once

#include <cstdint>

#include "platform/aax/AaxResult.h"

namespace qt::aax {

// A procedure the host calls to make one of the plug-in's objects (the effect or its editor).
using AAX_CProcPtr = void* (*)();

// The properties an algorithm's property map carries.
enum class AAX_EProperty : std::uint32_t {
  kManufacturerID,
  kProductID,
  kPlugInID_Native,
  kPlugInID_AudioSuite,
  kInputStemFormat,
  kOutputStemFormat,
  kLatencyContribution,
  kCanBypass,
  kUsesHostGeneratedGUI,
  kSupportsMultiMono,
};

enum class AAX_EMIDINodeType : std::uint32_t { kGlobal, kLocalInput, kLocalOutput, kTransport };

class AAX_IPropertyMap {
 public:
  virtual ~AAX_IPropertyMap() = default;
  virtual AAX_Result AddProperty(AAX_EProperty property, std::int32_t value) = 0;
};

// One algorithm of an effect: its fields and nodes, and the property map it is registered with.
// Made and owned by the effect descriptor.
class AAX_IComponentDescriptor {
 public:
  virtual ~AAX_IComponentDescriptor() = default;
  virtual AAX_Result AddAudioIn() = 0;
  virtual AAX_Result AddAudioOut() = 0;
  virtual AAX_Result AddAuxOutputStem(std::uint32_t stemFormat, const char* name) = 0;
  virtual AAX_Result AddSideChainIn() = 0;
  virtual AAX_Result AddMIDINode(AAX_EMIDINodeType type, const char* name, std::uint32_t channelMask) = 0;
  virtual AAX_Result AddMeters(const AAX_CTypeID* meterIds, std::uint32_t count) = 0;
  // A property map owned by the descriptor; null when none can be made.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc(AAX_IPropertyMap* properties) = 0;
};

// What the plug-in tells the host about one effect. Made and owned by the collection.
class AAX_IEffectDescriptor {
 public:
  virtual ~AAX_IEffectDescriptor() = default;
  virtual AAX_Result AddEffectName(const char* name) = 0;
  virtual AAX_Result AddEffectCategory(std::uint32_t category) = 0;
  virtual AAX_Result AddCreateProc(AAX_CProcPtr proc, AAX_CTypeID procId) = 0;
  // A component descriptor owned by this descriptor; null when none can be made.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
};

}  // namespace qt::aax
