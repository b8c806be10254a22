#pragma once

#include <pluginterfaces/base/funknown.h>

namespace qt::host {

// FUnknown for host objects that the host owns by value: the plug-in may add and release references
// but never ends their life. Answers for Interface and FUnknown.
template <typename Interface>
class HostUnknown : public Interface {
 public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {
      *obj = static_cast<Interface*>(this);
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

 protected:
  HostUnknown() = default;
  ~HostUnknown() = default;
};

}  // namespace qt::host
