#pragma once

#include "tools/host/HostUnknown.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <mutex>
#include <thread>
#include <vector>

namespace qt::host {

// The host's component handler: records the plug-in's edits and restart requests, with the thread
// each restart came from (hosts must never be asked to restart from their audio thread).
class ComponentHandler final : public HostUnknown<Steinberg::Vst::IComponentHandler> {
 public:
  struct Edit {
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue value;
  };
  struct Restart {
    Steinberg::int32 flags;
    std::thread::id thread;
  };

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

  std::vector<Edit> Edits() const;
  std::vector<Restart> Restarts() const;
  void Clear();

 private:
  mutable std::mutex mMutex;
  std::vector<Edit> mEdits;
  std::vector<Restart> mRestarts;
};

}  // namespace qt::host
