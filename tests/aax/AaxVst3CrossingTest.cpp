// A state saved by the AAX library (1.0.0) restores the same values in the VST 3 library (1.0.1),
// and the reverse: neither reads the other's "version".
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/aax/IPlugAAX.h"
#include "tests/aax/AaxInstanceFixture.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst3Module.h"

namespace qt::aax::test {
namespace {

// Values far from every default, with "Link ceiling" and "Link I/O" off so that followers keep
// their own values when a restore applies the links again.
const std::vector<std::pair<int, double>> kEdits = {{5, 0.0}, {8, 0.0}, {3, 0.9},  {4, 0.25},
                                                    {6, 0.7}, {7, 0.2}, {11, 0.5}, {9, 1.0}};

class AaxVst3CrossingTest : public AaxInstanceTest {
 protected:
  void SetUp() override { ASSERT_TRUE(mModule.Load(QT_VST3_BUNDLE)) << mModule.Error(); }

  std::unique_ptr<host::PluginInstance> NewVst3Instance() {
    std::string error;
    auto instance = host::PluginInstance::Create(mModule.Factory(), &error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
  }

  static std::vector<double> Vst3Values(host::PluginInstance& instance) {
    std::vector<double> values;
    for (int i = 0; i < 12; ++i)
      values.push_back(instance.Controller()->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(i)));
    return values;
  }

  host::Vst3Module mModule;
};

TEST_F(AaxVst3CrossingTest, AStateCrossesBetweenTheLibrariesBothWaysWithTheSameValues) {
  auto aax = NewEffect();
  for (const auto& [paramIdx, value] : kEdits) aax->UpdateParameterNormalizedValue(ParamId(paramIdx).c_str(), value);
  const std::vector<double> aaxValues = AllNormalized(*aax);

  // The VST 3 component state is the state text followed by the host's bypass flag.
  std::vector<std::uint8_t> state = Chunk(*aax);
  state.insert(state.end(), {0, 0, 0, 0});
  auto vst3 = NewVst3Instance();
  ASSERT_TRUE(vst3->RestoreState(state));
  ExpectSameValues(Vst3Values(*vst3), aaxValues);

  // Back: the VST 3 library's own state, "version" 1.0.1, into a fresh AAX instance.
  vst3->Controller()->setParamNormalized(kEdits[2].first, 0.6);
  const std::vector<double> vst3Values = Vst3Values(*vst3);
  const std::vector<std::uint8_t> saved = vst3->SaveState();
  ASSERT_NE(std::string(saved.begin(), saved.end()).find(R"("version":"1.0.1")"), std::string::npos);
  auto back = NewEffect();
  ASSERT_EQ(back->SetChunk(IPlugAAX::kStateChunkId, saved.data(), static_cast<std::uint32_t>(saved.size())),
            AAX_SUCCESS);
  ExpectSameValues(AllNormalized(*back), vst3Values);
}

}  // namespace
}  // namespace qt::aax::test
