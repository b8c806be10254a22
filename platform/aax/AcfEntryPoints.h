#pragma once

#include <cstdint>

#include "platform/aax/IACFUnknown.h"

// The entry points an AAX library exports, as a host calls them (each found by its name).
namespace qt::aax {

// Describes the library's effects into the host's collection, hands that collection back as the
// plug-in's definition and returns the description's result (null definition on failure).
using ACFRegisterPluginProc = AAX_Result (*)(IACFUnknown* host, AAX_ICollection** definition);
// Components beyond the plug-in itself: this library has none.
using ACFRegisterComponentProc = AAX_Result (*)(IACFUnknown* host, std::uint32_t index, void** definition);
// Class factories: instances are made through the create procedures instead, so there are none.
using ACFGetClassFactoryProc = AAX_Result (*)(IACFUnknown* host, const void* classId, const void* interfaceId,
                                              void** factory);
// AAX_SUCCESS when no object of the library lives any more, else kAcfObjectsAlive.
using ACFCanUnloadNowProc = AAX_Result (*)(IACFUnknown* host);
using ACFStartupProc = AAX_Result (*)(IACFUnknown* host);
using ACFShutdownProc = AAX_Result (*)(IACFUnknown* host);
using ACFGetSDKVersionProc = AAX_Result (*)(std::uint64_t* version);

inline constexpr AAX_Result kAcfObjectsAlive = 1;
// The version of these interfaces: 2.0.0 in the top three 16-bit words.
inline constexpr std::uint64_t kAcfSdkVersion = 0x0002000000000000ULL;

}  // namespace qt::aax
