/*
 * Loads a VST 3 module. SharedObjectPath maps a bundle folder to its Linux shared object, and Load
 * opens it, calls ModuleEntry with the handle, then takes the factory from GetPluginFactory. A
 * failing step unloads whatever was done and sets mError. Unload works in reverse: it releases the
 * factory reference, calls ModuleExit only when ModuleEntry succeeded, then closes the handle.
 */
#include "tools/host/Vst3Module.h"

#include <dlfcn.h>

#include <filesystem>

namespace qt::host {
namespace {

using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();
using GetFactoryFunc = Steinberg::IPluginFactory* (*)();

constexpr const char* kArchitectureFolder = "x86_64-linux";

}  // namespace

Vst3Module::~Vst3Module() { Unload(); }

std::string Vst3Module::SharedObjectPath(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path bundle(path);
  // Anything that is not a folder is taken to be the shared object itself and returned unchanged.
  if (!fs::is_directory(bundle)) return path;
  // For "/p/QuorvaTrelix.vst3" the name is "QuorvaTrelix", giving
  // "/p/QuorvaTrelix.vst3/Contents/x86_64-linux/QuorvaTrelix.so".
  const std::string name = bundle.filename().replace_extension().string();
  return (bundle / "Contents" / kArchitectureFolder / (name + ".so")).string();
}

bool Vst3Module::Load(const std::string& path) {
  Unload();
  const std::string object = SharedObjectPath(path);
  mHandle = dlopen(object.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (mHandle == nullptr) {
    const char* reason = dlerror();
    mError = reason != nullptr ? reason : "dlopen failed";
    return false;
  }
  auto entry = reinterpret_cast<ModuleEntryFunc>(dlsym(mHandle, "ModuleEntry"));
  if (entry == nullptr || !entry(mHandle)) {
    mError = "ModuleEntry missing or failed in " + object;
    Unload();
    return false;
  }
  // Set only after ModuleEntry succeeds, so Unload never calls ModuleExit for a module that was
  // not entered.
  mEntered = true;
  auto getFactory = reinterpret_cast<GetFactoryFunc>(dlsym(mHandle, "GetPluginFactory"));
  mFactory = getFactory != nullptr ? getFactory() : nullptr;
  if (mFactory == nullptr) {
    mError = "GetPluginFactory missing or returned nothing in " + object;
    Unload();
    return false;
  }
  return true;
}

void Vst3Module::Unload() {
  // The factory is released while the library is still loaded, before ModuleExit and dlclose.
  if (mFactory != nullptr) mFactory->release();
  mFactory = nullptr;
  if (mEntered) {
    if (auto exit = reinterpret_cast<ModuleExitFunc>(dlsym(mHandle, "ModuleExit"))) exit();
    mEntered = false;
  }
  if (mHandle != nullptr) dlclose(mHandle);
  mHandle = nullptr;
}

}  // namespace qt::host
