// A host that ends its plug-in instances from a static object's destructor, as hosts with
// singletons do: the object was made before any library was loaded, so at exit the libraries' own
// objects are destroyed first, and each library then meets the last release of its instance. Every
// library must touch no freed memory there. Exits 0; a crash or a sanitizer's report fails it.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/aax/AAX_IEffectParameters.h"
#include "tests/aax/AaxLibrary.h"
#include "tests/support/TempDataHome.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst2Instance.h"
#include "tools/host/Vst2Library.h"
#include "tools/host/Vst3Module.h"

namespace {

struct HeldInstances {
  // The libraries, unloaded after the instances go.
  qt::host::Vst3Module vst3Module;
  qt::host::Vst2Library vst2Library;
  std::unique_ptr<qt::aax::test::AaxLibrary> aaxLibrary;
  qt::aax::test::RecordingAaxHost aaxHost;
  qt::aax::test::RecordingController aaxController;

  std::unique_ptr<qt::host::PluginInstance> vst3;
  std::unique_ptr<qt::host::Vst2Instance> vst2;
  qt::aax::AAX_IEffectParameters* aax = nullptr;

  ~HeldInstances() {
    vst3.reset();  // terminate, then the last release
    vst2.reset();  // the close request
    if (aax != nullptr) {
      aax->Uninitialize();
      aax->Release();
    }
  }
};

HeldInstances& Held() {
  static HeldInstances held;
  return held;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "exit-time release host: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main() {
  HeldInstances& held = Held();
  const qt::test::TempDataHome dataHome;
  std::string error;

  if (!held.vst3Module.Load(QT_VST3_BUNDLE)) return Fail(held.vst3Module.Error());
  held.vst3 = qt::host::PluginInstance::Create(held.vst3Module.Factory(), &error);
  if (!held.vst3 || !held.vst3->Prepare(48000.0, 512, 2, Steinberg::Vst::kSample64)) return Fail("VST 3: " + error);

  if (!held.vst2Library.Load(QT_VST2_LIBRARY)) return Fail(held.vst2Library.Error());
  held.vst2 = qt::host::Vst2Instance::Create(held.vst2Library, &error);
  if (!held.vst2) return Fail("VST 2: " + error);
  held.vst2->Open();
  if (!held.vst2->Prepare(48000.0, 512, 2)) return Fail("VST 2: prepare refused");

  held.aaxLibrary = std::make_unique<qt::aax::test::AaxLibrary>(QT_AAX_LIBRARY);
  qt::aax::AAX_ICollection* definition = nullptr;
  if (held.aaxLibrary->registerPlugin(&held.aaxHost, &definition) != qt::aax::AAX_SUCCESS) return Fail("AAX: no registration");
  held.aax = static_cast<qt::aax::AAX_IEffectParameters*>(held.aaxHost.CreateProcs().at(0)());
  if (held.aax == nullptr || held.aax->Initialize(&held.aaxController) != qt::aax::AAX_SUCCESS) return Fail("AAX: no instance");
  return 0;
}
