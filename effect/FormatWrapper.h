#pragma once

// The framework base QuorvaTrelix derives from in this build, chosen by the build's QT_FORMAT_*
// definition; the class source is the same for every format.
#if defined(QT_FORMAT_VST3)
#include "platform/vst3/IPlugVST3.h"
#elif defined(QT_FORMAT_VST2)
#include "platform/vst2/IPlugVST2.h"
#elif defined(QT_FORMAT_AAX)
#include "effect/AaxEffectBase.h"
#elif defined(QT_FORMAT_IN_PROCESS)
#include "platform/framework/IPlugInProcess.h"
#else
#error "no plug-in format selected"
#endif

namespace qt {

#if defined(QT_FORMAT_VST3)
using FormatWrapper = IPlugVST3;
#elif defined(QT_FORMAT_VST2)
using FormatWrapper = IPlugVST2;
#elif defined(QT_FORMAT_AAX)
using FormatWrapper = AaxEffectBase;
#else
using FormatWrapper = IPlugInProcess;
#endif

}  // namespace qt
