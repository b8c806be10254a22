#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <vector>

namespace qt::vst3 {

// The VST 3 plug-in factory: one factory record and the registered classes with their create
// functions. Reference counted; clears the process-wide slot (Current) when the last reference goes.
class PluginFactory final : public Steinberg::IPluginFactory3 {
 public:
  // Returns a new object carrying one reference, or null; the context is the one registered.
  using CreateFunction = Steinberg::FUnknown* (*)(void* context);

  explicit PluginFactory(const Steinberg::PFactoryInfo& info);
  PluginFactory(const PluginFactory&) = delete;
  PluginFactory& operator=(const PluginFactory&) = delete;

  // The factory GetPluginFactory handed out last, while it lives.
  static PluginFactory* Current();
  static void MakeCurrent(PluginFactory* factory);

  // Keeps its own copy of the record and of its UTF-16 form.
  void AddFactoryClass(const Steinberg::PClassInfo2& info, CreateFunction create, void* context);

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override;
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                               void** obj) override;
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

 private:
  struct RegisteredClass {
    Steinberg::PClassInfo2 info;
    Steinberg::PClassInfoW infoW;
    CreateFunction create;
    void* context;
  };

  ~PluginFactory();
  const RegisteredClass* ClassAt(Steinberg::int32 index) const;

  Steinberg::int32 mRefCount = 1;
  Steinberg::PFactoryInfo mFactoryInfo;
  std::vector<RegisteredClass> mClasses;
};

}  // namespace qt::vst3
