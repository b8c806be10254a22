#include "tests/aax/AaxLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace qt::aax::test {

namespace {

template <typename Proc>
void Resolve(void* handle, const char* name, Proc& proc) {
  proc = reinterpret_cast<Proc>(dlsym(handle, name));
  if (proc == nullptr) throw std::runtime_error(std::string("missing entry point ") + name);
}

}  // namespace

AaxLibrary::AaxLibrary(const std::string& path) : mHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (mHandle == nullptr) throw std::runtime_error(dlerror());
  Resolve(mHandle, "ACFRegisterPlugin", registerPlugin);
  Resolve(mHandle, "ACFRegisterComponent", registerComponent);
  Resolve(mHandle, "ACFGetClassFactory", getClassFactory);
  Resolve(mHandle, "ACFCanUnloadNow", canUnloadNow);
  Resolve(mHandle, "ACFStartup", startup);
  Resolve(mHandle, "ACFShutdown", shutdown);
  Resolve(mHandle, "ACFGetSDKVersion", getSdkVersion);
}

AaxLibrary::~AaxLibrary() { dlclose(mHandle); }

AAX_Result RecordingController::GetSampleRate(double* rate) const {
  *rate = sampleRate;
  return AAX_SUCCESS;
}

AAX_Result RecordingController::GetHostName(char* name, std::uint32_t size) const {
  std::strncpy(name, "Recording AAX host", size);
  return AAX_SUCCESS;
}

void RecordingController::Tell(std::string text) {
  std::lock_guard lock(mMutex);
  mTold.push_back(std::move(text));
}

std::vector<std::string> RecordingController::TakeTold() {
  std::lock_guard lock(mMutex);
  return std::exchange(mTold, {});
}

AAX_Result RecordingController::SetSignalLatency(std::int32_t) { return AAX_SUCCESS; }

AAX_Result RecordingController::TouchParameter(const char* paramId) {
  Tell(std::string("touch ") + paramId);
  return AAX_SUCCESS;
}

AAX_Result RecordingController::SetParameterNormalizedValue(const char* paramId, double normalized) {
  Tell(std::string("value ") + paramId + " " + std::to_string(normalized));
  return AAX_SUCCESS;
}

AAX_Result RecordingController::ReleaseParameter(const char* paramId) {
  Tell(std::string("release ") + paramId);
  return AAX_SUCCESS;
}

}  // namespace qt::aax::test
