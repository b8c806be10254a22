#pragma once

#include <string>

#include "platform/vst2/Vst2Interface.h"

namespace qt::host {

// A VST 2 library loaded as a Linux host loads it: dlopen of the shared object, then its entry point
// VSTPluginMain (or main, the older name). Unloaded when it goes; its instances must be closed first.
class Vst2Library {
 public:
  using Entry = vst2::PluginRecord* (*)(vst2::HostCallback);

  Vst2Library() = default;
  ~Vst2Library();
  Vst2Library(const Vst2Library&) = delete;
  Vst2Library& operator=(const Vst2Library&) = delete;

  // On failure returns false and Error() says why.
  bool Load(const std::string& path);
  void Unload();

  // The entry point of that name ("VSTPluginMain" or "main"); null when the library has none.
  Entry EntryPoint(const char* name = "VSTPluginMain") const;
  const std::string& Error() const { return mError; }

 private:
  void* mHandle = nullptr;
  std::string mError;
};

}  // namespace qt::host
