// States and user presets pass between the effect at 1.0.0 (the AAX library's) and at 1.0.1 (the
// VST 3 and VST 2 libraries'), both ways, with the same values: neither reads the other's version.
// Each version is a library of its own here (EffectModule.h), loaded side by side.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "effect/ParamIndex.h"
#include "tests/support/PageMessages.h"
#include "tests/effect/EffectModule.h"
#include "tests/support/SharedLibrary.h"
#include "tests/support/TempDataHome.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

// Loads one effect library by path and resolves seven of its exported functions into the pointers
// below; Instance and the tests call only through these.
struct EffectModule {
  explicit EffectModule(const char* path) : library(path) {
    library.Resolve("QtEffectCreate", create);
    library.Resolve("QtEffectDestroy", destroy);
    library.Resolve("QtEffectSetParam", setParam);
    library.Resolve("QtEffectParam", param);
    library.Resolve("QtEffectSaveState", saveState);
    library.Resolve("QtEffectRestoreState", restoreState);
    library.Resolve("QtEffectPageMessage", pageMessage);
  }

  // Declared first, so the library is loaded before the constructor's body resolves from it.
  test::SharedLibrary library;
  QtEffectCreateProc create = nullptr;
  QtEffectDestroyProc destroy = nullptr;
  QtEffectSetParamProc setParam = nullptr;
  QtEffectParamProc param = nullptr;
  QtEffectSaveStateProc saveState = nullptr;
  QtEffectRestoreStateProc restoreState = nullptr;
  QtEffectPageMessageProc pageMessage = nullptr;
};

// Values away from every default, with the links off so that every value is its own.
const std::vector<std::pair<int, double>> kValues = {{kLinkKnee, 0.0},          {kLinkCeiling, 0.0},
                                                     {kLinkInOut, 0.0},         {kPositiveKneeWidth, 2.5},
                                                     {kNegativeKneeWidth, 7.5}, {kPositiveCeiling, -3.3},
                                                     {kNegativeCeiling, -12.5}, {kInput, 4.2},
                                                     {kOutput, -7.1},           {kDelta, 1.0},
                                                     {kOversampling, 2.0}};

// Loads the 1.0.0 and 1.0.1 modules side by side in one process.
class VersionCrossingTest : public ::testing::Test {
 protected:
  // Creates an effect through one module and destroys it through the same module, so each library
  // frees only what it made.
  struct Instance {
    Instance(EffectModule& module) : module(module), effect(module.create()) {}
    ~Instance() { module.destroy(effect); }
    // Reads every parameter through the owning module.
    std::vector<double> Values() const {
      std::vector<double> values;
      for (int i = 0; i < kParamCount; ++i) values.push_back(module.param(effect, i));
      return values;
    }
    EffectModule& module;
    QtEffectModuleInstance* effect;
  };

  // Declared before the modules, so it exists before they load and outlives them; the preset files
  // are written under it.
  test::TempDataHome mDataHome;
  EffectModule mModule100{QT_EFFECT_MODULE_100};
  EffectModule mModule101{QT_EFFECT_MODULE_101};
};

// In each direction the source takes kValues, saves, and the other version restores that state.
TEST_F(VersionCrossingTest, AStateCrossesBothWaysWithTheSameValues) {
  for (const auto& [from, to, version] :
       {std::tuple{&mModule100, &mModule101, "1.0.0"}, std::tuple{&mModule101, &mModule100, "1.0.1"}}) {
    SCOPED_TRACE(version);
    Instance source(*from);
    for (const auto& [paramIdx, value] : kValues) from->setParam(source.effect, paramIdx, value);
    // A 4096-byte buffer is shrunk to the count saveState returns.
    std::vector<std::uint8_t> state(4096);
    state.resize(
        static_cast<std::size_t>(from->saveState(source.effect, state.data(), static_cast<int>(state.size()))));
    // The saved text names the writer's version, and the other version still restores it.
    EXPECT_NE(std::string(state.begin(), state.end()).find(std::string(R"("version":")") + version + '"'),
              std::string::npos);

    Instance target(*to);
    to->restoreState(target.effect, state.data(), static_cast<int>(state.size()));
    EXPECT_EQ(target.Values(), source.Values());
  }
}

// Message 102 saves a user preset and 101 loads one, each by name.
TEST_F(VersionCrossingTest, AUserPresetCrossesBothWaysWithItsProgramVersion) {
  constexpr int kSaveUserPreset = 102;
  constexpr int kLoadUserPreset = 101;
  for (const auto& [from, to, programVersion] :
       {std::tuple{&mModule100, &mModule101, 10000}, std::tuple{&mModule101, &mModule100, 10001}}) {
    SCOPED_TRACE(programVersion);
    const std::string name = "saved by " + std::to_string(programVersion);
    Instance source(*from);
    for (const auto& [paramIdx, value] : kValues) from->setParam(source.effect, paramIdx, value);
    from->pageMessage(source.effect, test::Samfui(kSaveUserPreset, name).c_str());

    // The preset file is found by name under the shared data home, in a QuorvaTrelix folder.
    std::ifstream file(fs::path(mDataHome.Path()) / "QuorvaTrelix" / (name + ".fxp"), std::ios::binary);
    std::array<unsigned char, 24> header{};
    ASSERT_TRUE(file.read(reinterpret_cast<char*>(header.data()), header.size()));
    // Bytes 20–23 are read big-endian: 10001 is stored as 00 00 27 11.
    EXPECT_EQ((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23], programVersion);

    Instance target(*to);
    // The other module loads the preset by the same name from the same data home.
    to->pageMessage(target.effect, test::Samfui(kLoadUserPreset, name).c_str());
    EXPECT_EQ(target.Values(), source.Values());
  }
}

}  // namespace
}  // namespace qt
