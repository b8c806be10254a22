#include "tests/vst3/Vst3BundleFixture.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>

namespace qt::host {

std::unique_ptr<Vst3Module> Vst3BundleTest::sModule;
std::string Vst3BundleTest::sDataHome;

void Vst3BundleTest::SetUpTestSuite() {
  // Instances read and create their per-user folder: keep it away from the real one.
  std::string pattern = (std::filesystem::temp_directory_path() / "qt-vst3-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  sDataHome = pattern;
  setenv("XDG_DATA_HOME", sDataHome.c_str(), 1);

  sModule = std::make_unique<Vst3Module>();
  ASSERT_TRUE(sModule->Load(QT_VST3_BUNDLE)) << sModule->Error();
}

void Vst3BundleTest::TearDownTestSuite() {
  sModule.reset();
  unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(sDataHome);
}

std::unique_ptr<PluginInstance> Vst3BundleTest::NewInstance() {
  std::string error;
  auto instance = PluginInstance::Create(sModule->Factory(), &error);
  EXPECT_NE(instance, nullptr) << error;
  return instance;
}

std::unique_ptr<PluginInstance> Vst3BundleTest::NewPreparedInstance(int channels, double sampleRate) {
  auto instance = NewInstance();
  if (instance && !instance->Prepare(sampleRate, kMaxBlock, channels, Steinberg::Vst::kSample64)) {
    ADD_FAILURE() << "prepare refused";
    return nullptr;
  }
  return instance;
}

Planar::Planar(int channels, int frames, double amplitude)
    : samples(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames))) {
  for (auto& channel : samples) {
    for (size_t i = 0; i < channel.size(); ++i) channel[i] = amplitude * std::sin(0.05 * static_cast<double>(i));
    pointers.push_back(channel.data());
  }
}

}  // namespace qt::host
