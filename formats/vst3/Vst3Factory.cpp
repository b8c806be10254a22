// GetPluginFactory: the one export a VST 3 host asks for the plug-in's classes.
#include "formats/vst3/Vst3ClassInfo.h"
#include "formats/vst3/Vst3Instance.h"
#include "platform/vst3/PluginFactory.h"

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
  using qt::vst3::PluginFactory;
  // Called by the host's loading thread; a later call after the last release makes a new factory.
  if (PluginFactory* current = PluginFactory::Current()) {
    current->addRef();
    return current;
  }
  PluginFactory* factory = nullptr;
  try {
    factory = new PluginFactory(qt::vst3::MakeFactoryInfo());
    factory->AddFactoryClass(qt::vst3::DescribeClass(), &qt::vst3::CreateVst3Instance, nullptr);
  } catch (...) {  // without the memory the host gets no factory and may ask again
    if (factory != nullptr) factory->release();
    return nullptr;
  }
  PluginFactory::MakeCurrent(factory);
  return factory;
}
