/*
 * Loads a VST 2 shared object with dlopen and looks up entry points by name. Load first unloads
 * any earlier handle. It keeps the new library only if it exports VSTPluginMain or main, and
 * otherwise records why in mError. Unload can be called repeatedly, and the destructor calls it.
 */
#include "tools/host/Vst2Library.h"

#include <dlfcn.h>

#include <filesystem>

namespace qt::host {

Vst2Library::~Vst2Library() { Unload(); }

bool Vst2Library::Load(const std::string& path) {
  Unload();
  // A name without a folder would be looked up in the system's library path instead.
  mHandle = dlopen(std::filesystem::absolute(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (mHandle == nullptr) {
    const char* why = dlerror();
    // dlerror can return null, so a fixed message stands in.
    mError = why != nullptr ? why : "dlopen failed";
    return false;
  }
  if (EntryPoint() == nullptr && EntryPoint("main") == nullptr) {
    mError = "the library exports neither VSTPluginMain nor main";
    Unload();
    return false;
  }
  return true;
}

void Vst2Library::Unload() {
  if (mHandle != nullptr) dlclose(mHandle);
  mHandle = nullptr;
}

Vst2Library::Entry Vst2Library::EntryPoint(const char* name) const {
  // With no library loaded, dlsym is not called and the result is null.
  return mHandle != nullptr ? reinterpret_cast<Entry>(dlsym(mHandle, name)) : nullptr;
}

}  // namespace qt::host
