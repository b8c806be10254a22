#pragma once

#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/TraceFailure.h"

namespace qt::aax {

// The host's object that every ACF entry point receives: at registration it gives the collection
// that the library describes itself into, and its trace facility when it has one.
class IACFUnknown {
 public:
  virtual ~IACFUnknown() = default;
  // Owned by the host; null when it has none to give.
  virtual AAX_ICollection* NewCollection() = 0;
  virtual AAX_ITrace* TraceFacility() = 0;
};

}  // namespace qt::aax
