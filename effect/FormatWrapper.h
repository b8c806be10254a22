#pragma once

// The framework base QuorvaTrelix derives from in this build; the class source is the same for
// every format.
#include "platform/framework/IPlugInProcess.h"

namespace qt {

using FormatWrapper = IPlugInProcess;

}  // namespace qt
