#pragma once

#include "platform/aax/IACFUnknown.h"

namespace qt::aax {

using DescribeEffects = AAX_Result (*)(AAX_ICollection* collection);

// The registration behind ACFRegisterPlugin: describe fills the host's collection with the host's
// trace facility in place. A non-zero result of describe fails the registration with that code; an
// exception out of it is traced as "AAXRegisterPlugin exception caught: <what>" and fails it with
// its AAX result, or AAX_ERROR_UNKNOWN_EXCEPTION for any other exception.
AAX_Result RegisterPlugin(IACFUnknown* host, AAX_ICollection** definition, DescribeEffects describe);

}  // namespace qt::aax
