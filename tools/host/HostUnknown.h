#pragma once

#include <pluginterfaces/base/funknown.h>

#include <atomic>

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

// FUnknown for host objects the plug-in may keep after the host is done with them (a component
// handler the plug-in holds while it calls it): counted references, the last release deletes.
// Create with new; the creator holds the first reference.
template <typename Interface>
class HostRefCounted : public Interface {
 public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++mReferences; }
  Steinberg::uint32 PLUGIN_API release() override {
    const Steinberg::uint32 left = --mReferences;
    if (left == 0) delete this;
    return left;
  }

 protected:
  HostRefCounted() = default;
  virtual ~HostRefCounted() = default;

 private:
  std::atomic<Steinberg::uint32> mReferences{1};
};

}  // namespace qt::host
