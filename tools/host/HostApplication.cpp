/*
 * Gives the plug-in the host's name by widening each byte of kName, including its terminating
 * zero, into the String128.
 */
#include "tools/host/HostApplication.h"

namespace qt::host {

Steinberg::tresult PLUGIN_API HostApplication::getName(Steinberg::Vst::String128 name) {
  constexpr char kName[] = "qtrelix-host";
  for (size_t i = 0; i < sizeof kName; ++i) name[i] = static_cast<Steinberg::Vst::TChar>(kName[i]);
  return Steinberg::kResultOk;
}

}  // namespace qt::host
