#include "formats/aax/AaxCreateProcs.h"

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"

namespace qt::aax {

void* CreateAaxEffect() {
  QuorvaTrelix* effect = nullptr;
  try {
    effect = CreatePluginInstance(InstanceInfo{});
  } catch (...) {  // nothing may cross into the host
    return nullptr;
  }
  return static_cast<AAX_IEffectParameters*>(effect);
}

}  // namespace qt::aax
