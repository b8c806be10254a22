#pragma once

#include <cstdint>

#include "platform/aax/AAX_IEffectDescriptor.h"

namespace qt::aax {

// The host's record of what one plug-in library holds, filled at registration.
class AAX_ICollection {
 public:
  virtual ~AAX_ICollection() = default;
  // A new effect descriptor owned by the collection; null when none can be made.
  virtual AAX_IEffectDescriptor* NewEffectDescriptor() = 0;
  virtual AAX_Result RegisterEffectInCollection(const char* effectId, const AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetCollectionMaker(const char* maker) = 0;
  virtual AAX_Result AddCollectionName(const char* name) = 0;
  virtual AAX_Result SetCollectionVersion(std::uint32_t version) = 0;
};

}  // namespace qt::aax
