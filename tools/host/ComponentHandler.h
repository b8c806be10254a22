#pragma once

#include "tools/host/HostUnknown.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace qt::host {

// The host's component handler: records the plug-in's edit calls in order and its restart requests,
// with the thread each came from (hosts must never be asked to restart from their audio
// thread). A restart hook lets a test act as a host that forwards the request to another thread.
// Reference counted: a plug-in that holds it for a call keeps it alive past its host's end.
class ComponentHandler final : public HostRefCounted<Steinberg::Vst::IComponentHandler> {
 public:
  enum class EditCall { kBegin, kPerform, kEnd };
  struct Edit {
    EditCall call;
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue value;  // kPerform only
    std::thread::id thread;             // the plug-in's calling thread
  };
  struct Restart {
    Steinberg::int32 flags;
    std::thread::id thread;
  };

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

  // Runs inside restartComponent, after the request is recorded, on the plug-in's calling thread.
  void SetRestartHook(std::function<void()> hook);

  // A host that keeps values as floats: it stores the float of every value it is told, and later,
  // on its UI thread (RunEchoes), sets that float back on the controller when the controller holds
  // another value, as JUCE-based hosts do. Null turns it off.
  void EchoValuesAsFloatsTo(Steinberg::Vst::IEditController* controller);
  // The host's UI thread: the echoes of the values told since the last call, the last per parameter.
  void RunEchoes();
  bool EchoesPending() const;

  std::vector<Edit> Edits() const;
  std::vector<Restart> Restarts() const;
  void Clear();

 private:
  void Record(EditCall call, Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);

  mutable std::mutex mMutex;
  std::vector<Edit> mEdits;
  std::vector<Restart> mRestarts;
  std::function<void()> mRestartHook;
  Steinberg::Vst::IEditController* mEchoTo = nullptr;
  std::map<Steinberg::Vst::ParamID, float> mStored;
  std::set<Steinberg::Vst::ParamID> mToEcho;
};

}  // namespace qt::host
