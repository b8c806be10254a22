// The effect of one version as a library of its own (qt_effect_module_<version>), so that one test
// program can hold the effects of both versions: a small C interface, the effect behind it built on
// the in-process base with its own editor loop.
#pragma once

#include <cstdint>

extern "C" {

struct QtEffectModuleInstance;

using QtEffectCreateProc = QtEffectModuleInstance* (*)();
using QtEffectDestroyProc = void (*)(QtEffectModuleInstance*);
// A value set as host automation sets it (store rule, then the processing side hears of it).
using QtEffectSetParamProc = void (*)(QtEffectModuleInstance*, int paramIdx, double value);
using QtEffectParamProc = double (*)(QtEffectModuleInstance*, int paramIdx);
// The state text, written into at most capacity bytes; returns the state's size.
using QtEffectSaveStateProc = int (*)(QtEffectModuleInstance*, std::uint8_t* bytes, int capacity);
using QtEffectRestoreStateProc = void (*)(QtEffectModuleInstance*, const std::uint8_t* bytes, int size);
// A message of the page, as its JSON text.
using QtEffectPageMessageProc = void (*)(QtEffectModuleInstance*, const char* json);

}  // extern "C"
