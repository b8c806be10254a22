#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

namespace qt::host {

// A VST 3 module loaded as a host loads it: dlopen of the bundle's shared object, ModuleEntry, then
// GetPluginFactory. Unloads in reverse order.
class Vst3Module {
 public:
  Vst3Module() = default;
  ~Vst3Module();
  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;

  // path: a ".vst3" bundle folder or the shared object itself. On failure returns false and Error() says why.
  bool Load(const std::string& path);
  void Unload();

  // The factory this module handed out; one reference held by the module.
  Steinberg::IPluginFactory* Factory() const { return mFactory; }
  const std::string& Error() const { return mError; }
  void* Handle() const { return mHandle; }

  // The shared object inside a bundle folder, as Linux hosts look it up.
  static std::string SharedObjectPath(const std::string& path);

 private:
  void* mHandle = nullptr;
  bool mEntered = false;
  Steinberg::IPluginFactory* mFactory = nullptr;
  std::string mError;
};

}  // namespace qt::host
