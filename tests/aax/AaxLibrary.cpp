/*
 * Resolves the plug-in library's exported ACF entry points by name into the public
 * function-pointer members of AaxLibrary, and implements the test host's controller for one
 * instance. The controller answers the effect's questions with fixed values. It turns each
 * parameter notice into a line of text, appended under a mutex so that the editor thread can tell
 * while the test thread takes the record.
 */
#include "tests/aax/AaxLibrary.h"

#include <cstring>
#include <utility>

namespace qt::aax::test {

AaxLibrary::AaxLibrary(const std::string& path) : mLibrary(path) {
  mLibrary.Resolve("ACFRegisterPlugin", registerPlugin);
  mLibrary.Resolve("ACFRegisterComponent", registerComponent);
  mLibrary.Resolve("ACFGetClassFactory", getClassFactory);
  mLibrary.Resolve("ACFCanUnloadNow", canUnloadNow);
  mLibrary.Resolve("ACFStartup", startup);
  mLibrary.Resolve("ACFShutdown", shutdown);
  mLibrary.Resolve("ACFGetSDKVersion", getSdkVersion);
}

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
  // The swap happens under the same lock as Tell, so a notice arriving between reading and
  // clearing cannot be lost: it lands in either the returned record or the new empty one.
  return std::exchange(mTold, {});
}

// Latency notices are accepted and dropped, so they never appear among the told lines.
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
