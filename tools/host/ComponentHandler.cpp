/*
 * Records the plug-in's edit and restart calls under one mutex, each with its calling thread. When
 * echoing is on, it also keeps each performed value as a float for RunEchoes to set back later.
 * The restart hook and the controller are called only after the mutex is released.
 */
#include "tools/host/ComponentHandler.h"

namespace qt::host {

using namespace Steinberg;

void ComponentHandler::Record(EditCall call, Vst::ParamID id, Vst::ParamValue value) {
  std::lock_guard lock(mMutex);
  mEdits.push_back({call, id, value, std::this_thread::get_id()});
}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id) {
  Record(EditCall::kBegin, id, 0.0);
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
  Record(EditCall::kPerform, id, value);
  // Record has already released the mutex, which is not recursive, so it is taken again here.
  std::lock_guard lock(mMutex);
  if (mEchoTo != nullptr) {
    mStored[id] = static_cast<float>(value);
    // This is a set, so several performs of one parameter before RunEchoes give one echo, carrying
    // the last value.
    mToEcho.insert(id);
  }
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id) {
  Record(EditCall::kEnd, id, 0.0);
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags) {
  std::function<void()> hook;
  {
    std::lock_guard lock(mMutex);
    mRestarts.push_back({flags, std::this_thread::get_id()});
    hook = mRestartHook;
  }
  // Called unlocked, so a hook that calls back into this handler does not deadlock.
  if (hook) hook();
  return kResultOk;
}

void ComponentHandler::EchoValuesAsFloatsTo(Vst::IEditController* controller) {
  std::lock_guard lock(mMutex);
  mEchoTo = controller;
  mToEcho.clear();
}

void ComponentHandler::RunEchoes() {
  std::vector<std::pair<Vst::ParamID, float>> echoes;
  Vst::IEditController* controller = nullptr;
  {
    std::lock_guard lock(mMutex);
    controller = mEchoTo;
    for (const Vst::ParamID id : mToEcho) echoes.emplace_back(id, mStored[id]);
    mToEcho.clear();
  }
  // The echo state is copied under the lock and the controller is called without it, so a
  // controller that calls back into performEdit does not deadlock.
  if (controller == nullptr) return;
  for (const auto& [id, stored] : echoes) {
    // The float is widened back to double: a told 0.1 comes back as 0.100000001…, which differs,
    // so it is set.
    if (controller->getParamNormalized(id) != stored) controller->setParamNormalized(id, stored);
  }
}

bool ComponentHandler::EchoesPending() const {
  std::lock_guard lock(mMutex);
  return !mToEcho.empty();
}

void ComponentHandler::SetRestartHook(std::function<void()> hook) {
  std::lock_guard lock(mMutex);
  mRestartHook = std::move(hook);
}

std::vector<ComponentHandler::Edit> ComponentHandler::Edits() const {
  std::lock_guard lock(mMutex);
  return mEdits;
}

std::vector<ComponentHandler::Restart> ComponentHandler::Restarts() const {
  std::lock_guard lock(mMutex);
  return mRestarts;
}

void ComponentHandler::Clear() {
  std::lock_guard lock(mMutex);
  mEdits.clear();
  mRestarts.clear();
}

}  // namespace qt::host
