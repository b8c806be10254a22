/*
 * Implements the module's C entry points over one QuorvaTrelix per handle. QtEffectCreate builds
 * the instance with its own editor loop and initialises it. Every other call takes that handle,
 * and QtEffectDestroy deletes the effect and the loop together.
 */
#include "tests/effect/EffectModule.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/EditorLoop.h"

using namespace qt;

// The loop is declared before the effect, so it is constructed first and destroyed last, and the
// address handed to CreatePluginInstance outlives the effect.
struct QtEffectModuleInstance {
  EditorLoop loop;
  std::unique_ptr<QuorvaTrelix> effect{CreatePluginInstance(InstanceInfo{&loop})};
};

// C linkage and default visibility keep these names unmangled and exported.
#define QT_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

QT_MODULE_EXPORT QtEffectModuleInstance* QtEffectCreate() {
  auto* instance = new QtEffectModuleInstance;
  instance->effect->Initialize();
  return instance;
}

QT_MODULE_EXPORT void QtEffectDestroy(QtEffectModuleInstance* instance) { delete instance; }

QT_MODULE_EXPORT void QtEffectSetParam(QtEffectModuleInstance* instance, int paramIdx, double value) {
  StoreParamValue(instance->effect->ParamAt(paramIdx), value);
  instance->effect->ApplyParamChange(paramIdx, kSourceHost, -1);
}

QT_MODULE_EXPORT double QtEffectParam(QtEffectModuleInstance* instance, int paramIdx) {
  return ParamValue(instance->effect->ParamAt(paramIdx));
}

QT_MODULE_EXPORT int QtEffectSaveState(QtEffectModuleInstance* instance, std::uint8_t* bytes, int capacity) {
  const StateChunk chunk = instance->effect->SaveState();
  // Copies at most capacity bytes but returns the full size, so a caller can learn the size and
  // call again with a large enough buffer.
  std::memcpy(bytes, chunk.Data(), static_cast<std::size_t>(std::min(capacity, chunk.Size())));
  return chunk.Size();
}

QT_MODULE_EXPORT void QtEffectRestoreState(QtEffectModuleInstance* instance, const std::uint8_t* bytes, int size) {
  StateChunk chunk;
  chunk.Append(bytes, size);
  instance->effect->RestoreState(chunk);
}

QT_MODULE_EXPORT void QtEffectPageMessage(QtEffectModuleInstance* instance, const char* json) {
  instance->effect->ReceivePageMessage(json);
}
