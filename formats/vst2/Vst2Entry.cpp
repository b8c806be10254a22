// The VST 2 library's entry points: VSTPluginMain and, under its older name, main. Each call makes
// one instance and hands the host its plug-in record; the host ends the instance through the record.
#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "platform/vst2/Vst2Interface.h"

namespace {

qt::vst2::PluginRecord* CreateInstanceRecord(qt::vst2::HostCallback hostCallback) {
  qt::InstanceInfo info;
  info.hostCallback = reinterpret_cast<void (*)()>(hostCallback);
  qt::QuorvaTrelix* effect = nullptr;
  try {
    effect = qt::CreatePluginInstance(info);
    effect->EnsureFactoryPresets();
  } catch (...) {  // nothing may cross into the host, which is handed no record
    delete effect;
    return nullptr;
  }
  qt::vst2::PluginRecord& record = effect->Record();
  if (record.numPrograms <= 0) record.numPrograms = 1;  // hosts expect at least one program
  return &record;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) qt::vst2::PluginRecord* VSTPluginMain(
    qt::vst2::HostCallback hostCallback) {
  return CreateInstanceRecord(hostCallback);
}

// C++ reserves the name main for the program's own, so the symbol gets it by its assembler name.
extern "C" __attribute__((visibility("default"))) qt::vst2::PluginRecord* OlderVstEntry(
    qt::vst2::HostCallback hostCallback) __asm__("main");

qt::vst2::PluginRecord* OlderVstEntry(qt::vst2::HostCallback hostCallback) {
  return CreateInstanceRecord(hostCallback);
}
