#include "formats/vst3/Vst3Instance.h"

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"

namespace qt::vst3 {

Steinberg::FUnknown* CreateVst3Instance(void* /*context*/) {
  QuorvaTrelix* effect = nullptr;
  try {
    effect = CreatePluginInstance(InstanceInfo{});
  } catch (...) {
    return nullptr;  // the factory answers the host with no object
  }
  return static_cast<Steinberg::Vst::IAudioProcessor*>(effect);
}

}  // namespace qt::vst3
