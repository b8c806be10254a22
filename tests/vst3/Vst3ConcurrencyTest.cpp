#include "tests/vst3/Vst3BundleFixture.h"
#include "tools/host/MemoryStream.h"

#include <cmath>

#include "tests/support/HostThreadRace.h"
#include "tests/support/TwoThreadChurn.h"

namespace qt::host {
namespace {

using namespace Steinberg;

// As a host drives it: the audio thread processes with automation while the host's UI thread sets
// parameters on the controller side and saves and restores state, and the plug-in's own editor
// thread ticks. Run under ThreadSanitizer.
TEST_F(Vst3BundleTest, ProcessControllerAndStateCallsRaceWithoutDataRace) {
  auto instance = NewPreparedInstance(2);
  Planar in(2, 64, 1.2);
  Planar out(2, 64);
  test::RaceUiAndAudioThreads(
      [&](int i) {
        const auto id = static_cast<Vst::ParamID>(i % 12);
        instance->Controller()->setParamNormalized(id, (i % 7) / 6.0);
        instance->Controller()->getParamNormalized(id);
        if (i % 10 == 0) {
          MemoryStream state(instance->SaveState());
          instance->Component()->setState(&state);
        }
      },
      [&](int block) {
        ParameterChanges changes;
        changes.Add(static_cast<Vst::ParamID>(block % 11), 0, (block % 5) / 4.0);
        ParameterChanges reported;
        ASSERT_EQ(instance->Process(in.Pointers(), out.Pointers(), 64, &changes, &reported), kResultOk);
        for (const auto& channel : out.samples) {
          for (double s : channel) ASSERT_TRUE(std::isfinite(s));
        }
      });
}

// Instances share one editor thread: they come and go on two host threads while its ticks run
// into them. The last release of each may land while one of its ticks holds it.
TEST_F(Vst3BundleTest, InstancesComeAndGoWhileTheSharedEditorThreadTicks) {
  test::ChurnOnTwoThreads(12, [](int) {
    auto instance = NewPreparedInstance(2);
    Planar block(2, 64, 0.5);
    ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), 64, nullptr, nullptr), kResultOk);
  });
}

}  // namespace
}  // namespace qt::host
