#include "tools/host/ComponentHandler.h"

namespace qt::host {

using namespace Steinberg;

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
  std::lock_guard lock(mMutex);
  mEdits.push_back({id, value});
  return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags) {
  std::lock_guard lock(mMutex);
  mRestarts.push_back({flags, std::this_thread::get_id()});
  return kResultOk;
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
