// The ACF entry points: the AAX host registers the library with ACFRegisterPlugin and then makes
// instances through the create procedures it registered. Nothing here needs the module handle.
#include <type_traits>

#include "formats/aax/AaxDescription.h"
#include "platform/aax/AcfEntryPoints.h"
#include "platform/aax/LiveObjectCount.h"
#include "platform/aax/RegisterPlugin.h"

using namespace qt::aax;

#define QT_ACF_EXPORT extern "C" __attribute__((visibility("default")))

static_assert(std::is_same_v<decltype(&DescribeAaxEffect), DescribeEffects>);

QT_ACF_EXPORT AAX_Result ACFRegisterPlugin(IACFUnknown* host, AAX_ICollection** definition) try {
  return RegisterPlugin(host, definition, &DescribeAaxEffect);
} catch (...) {  // the host's collection or trace facility threw: nothing may unwind into the host
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

QT_ACF_EXPORT AAX_Result ACFRegisterComponent(IACFUnknown*, std::uint32_t, void** definition) {
  if (definition != nullptr) *definition = nullptr;
  return AAX_SUCCESS;
}

QT_ACF_EXPORT AAX_Result ACFGetClassFactory(IACFUnknown*, const void*, const void*, void** factory) {
  if (factory != nullptr) *factory = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

QT_ACF_EXPORT AAX_Result ACFCanUnloadNow(IACFUnknown*) {
  return LiveObjectCount() == 0 ? AAX_SUCCESS : kAcfObjectsAlive;
}

// The library keeps no state that a host's start or end would set up or tear down.
QT_ACF_EXPORT AAX_Result ACFStartup(IACFUnknown*) { return AAX_SUCCESS; }

QT_ACF_EXPORT AAX_Result ACFShutdown(IACFUnknown*) { return AAX_SUCCESS; }

QT_ACF_EXPORT AAX_Result ACFGetSDKVersion(std::uint64_t* version) {
  if (version == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  *version = kAcfSdkVersion;
  return AAX_SUCCESS;
}
