#include <cmath>

#include "tests/support/HostThreadRace.h"
#include "tests/support/TwoThreadChurn.h"
#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

// As a host drives it: the audio thread processes while the host's other thread sets parameters
// (from values and texts), saves and restores chunks and switches programs, and the plug-in's own
// editor thread ticks. Run under ThreadSanitizer.
TEST_F(Vst2LibraryTest, ProcessParameterAndChunkCallsRaceWithoutDataRace) {
  auto instance = NewPreparedInstance(2);
  Planar in(2, 64, 1.2);
  Planar out(2, 64);
  test::RaceUiAndAudioThreads(
      [&](int i) {
        instance->SetParameter(i % 12, static_cast<float>(i % 7) / 6.0f);
        instance->GetParameter((i + 3) % 12);
        instance->ParamText(vst2::kOpGetParamDisplay, i % 12);
        if (i % 10 == 0) instance->SetChunk(true, instance->GetChunk(true));
        if (i % 25 == 0) instance->SetChunk(false, instance->GetChunk(false));
        if (i % 15 == 0) instance->SetParamFromText(6, "3.5");
      },
      [&](int block) {
        if (block % 4 == 0) instance->SetParameter(block % 11, static_cast<float>(block % 5) / 4.0f);
        instance->Process(in.Pointers(), out.Pointers(), 64);
        for (const auto& channel : out.samples) {
          for (double s : channel) ASSERT_TRUE(std::isfinite(s));
        }
      });
}

// Instances share one editor thread: they come and go on two host threads while its ticks run
// into them, and each close may meet a tick of its own instance.
TEST_F(Vst2LibraryTest, InstancesComeAndGoWhileTheSharedEditorThreadTicks) {
  test::ChurnOnTwoThreads(12, [](int) {
    auto instance = NewPreparedInstance(2);
    Planar block(2, 64, 0.5);
    instance->Process(block.Pointers(), block.Pointers(), 64);
  });
}

}  // namespace
}  // namespace qt::host
