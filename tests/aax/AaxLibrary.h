#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/aax/AAX_IEffectGUI.h"
#include "platform/aax/AcfEntryPoints.h"
#include "tests/aax/RecordingAaxHost.h"
#include "tests/support/SharedLibrary.h"

namespace qt::aax::test {

// The built QuorvaTrelix-aax.so, loaded as a host loads it, with its exported entry points.
class AaxLibrary {
 public:
  explicit AaxLibrary(const std::string& path);

  ACFRegisterPluginProc registerPlugin = nullptr;
  ACFRegisterComponentProc registerComponent = nullptr;
  ACFGetClassFactoryProc getClassFactory = nullptr;
  ACFCanUnloadNowProc canUnloadNow = nullptr;
  ACFStartupProc startup = nullptr;
  ACFShutdownProc shutdown = nullptr;
  ACFGetSDKVersionProc getSdkVersion = nullptr;

 private:
  qt::test::SharedLibrary mLibrary;
};

// The host's side of one instance: answers the effect's questions and records the parameter
// notices it is told ("touch ID", "value ID V", "release ID"). Latencies, which the editor thread
// tells whenever its timer comes round, are not recorded.
class RecordingController final : public AAX_IController {
 public:
  double sampleRate = 48000.0;

  // The parameter notices so far; the record starts empty again.
  std::vector<std::string> TakeTold();

  AAX_Result GetSampleRate(double* rate) const override;
  AAX_Result GetHostName(char* name, std::uint32_t size) const override;
  AAX_Result SetSignalLatency(std::int32_t samples) override;
  AAX_Result TouchParameter(const char* paramId) override;
  AAX_Result SetParameterNormalizedValue(const char* paramId, double normalized) override;
  AAX_Result ReleaseParameter(const char* paramId) override;

 private:
  void Tell(std::string text);

  std::mutex mMutex;  // the editor thread tells the page's edits
  std::vector<std::string> mTold;
};

// Releases an AAX object of the library when it goes.
template <typename Interface>
struct AaxReleaser {
  void operator()(Interface* object) const { object->Release(); }
};

}  // namespace qt::aax::test
