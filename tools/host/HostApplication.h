#pragma once

#include "tools/host/HostUnknown.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

namespace qt::host {

// The host context handed to initialize: a name, and no host-created objects.
class HostApplication final : public HostUnknown<Steinberg::Vst::IHostApplication> {
 public:
  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override {
    *obj = nullptr;
    return Steinberg::kResultFalse;
  }
};

}  // namespace qt::host
