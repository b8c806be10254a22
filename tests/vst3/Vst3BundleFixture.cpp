/*
 * Loads the bundle's module once per suite, inside a temporary per-user data folder, and makes
 * effect instances from its factory. Setup must come before NewInstance and NewPreparedInstance.
 * Teardown frees the module before the folder.
 */
#include "tests/vst3/Vst3BundleFixture.h"

namespace qt::host {

std::unique_ptr<test::TempDataHome> Vst3BundleTest::sDataHome;
std::unique_ptr<Vst3Module> Vst3BundleTest::sModule;

void Vst3BundleTest::SetUpTestSuite() {
  // Instances read and create their per-user folder: keep it away from the real one.
  sDataHome = std::make_unique<test::TempDataHome>();
  sModule = std::make_unique<Vst3Module>();
  ASSERT_TRUE(sModule->Load(QT_VST3_BUNDLE)) << sModule->Error();
}

void Vst3BundleTest::TearDownTestSuite() {
  sModule.reset();
  sDataHome.reset();
}

std::unique_ptr<PluginInstance> Vst3BundleTest::NewInstance() {
  std::string error;
  auto instance = PluginInstance::Create(sModule->Factory(), &error);
  EXPECT_NE(instance, nullptr) << error;
  return instance;
}

std::unique_ptr<PluginInstance> Vst3BundleTest::NewPreparedInstance(int channels, double sampleRate) {
  auto instance = NewInstance();
  // A null instance has already failed in NewInstance, so only a refused Prepare adds a failure
  // here and returns null.
  if (instance && !instance->Prepare(sampleRate, kMaxBlock, channels, Steinberg::Vst::kSample64)) {
    ADD_FAILURE() << "prepare refused";
    return nullptr;
  }
  return instance;
}

}  // namespace qt::host
