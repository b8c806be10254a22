#include "tests/vst3/Vst3BundleFixture.h"

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/EditorLoop.h"

#include <cmath>

namespace qt::host {
namespace {

using namespace Steinberg;

// The bundle, driven through VST 3, gives the same samples as the effect built in-process and
// driven directly: the wrapper adds nothing to the audio path.
TEST_F(Vst3BundleTest, OutputMatchesTheInProcessEffect) {
  constexpr double kRate = 48000.0;
  constexpr int kBlock = 256;
  // Knee width, ceiling, input gain, "Good (16x)": an audible amount of clipping through filters.
  const std::pair<int, double> settings[] = {{0, 0.2}, {3, 0.8}, {6, 0.7}, {11, 0.25}};

  auto bundle = NewPreparedInstance(2, kRate);
  ParameterChanges changes;
  for (const auto& [id, value] : settings) changes.Add(static_cast<Vst::ParamID>(id), 0, value);

  EditorLoop loop;
  std::unique_ptr<QuorvaTrelix> effect(CreatePluginInstance(InstanceInfo{&loop}));
  effect->Initialize();
  effect->Reset(kRate, kMaxBlock);
  for (const auto& [id, value] : settings) effect->AutomateParam(id, value, 0);

  for (int block = 0; block < 8; ++block) {
    Planar in(2, kBlock);
    for (int c = 0; c < 2; ++c) {
      for (int i = 0; i < kBlock; ++i) {
        in.samples[c][i] = 0.9 * std::sin(0.021 * (block * kBlock + i) + c) + 0.3 * std::sin(0.37 * i);
      }
    }
    Planar direct = in;
    Planar viaVst3(2, kBlock);
    Planar viaEffect(2, kBlock);

    ASSERT_EQ(bundle->Process(in.Pointers(), viaVst3.Pointers(), kBlock, block == 0 ? &changes : nullptr, nullptr),
              kResultOk);
    effect->Process(direct.Pointers(), viaEffect.Pointers(), kBlock, 2);
    ASSERT_EQ(viaVst3.samples, viaEffect.samples) << "block " << block;
  }
}

}  // namespace
}  // namespace qt::host
