// The AAX library's processing allocates nothing once configured: its operator new binds to this
// program's counting one, so everything inside RenderAudio is counted.
#include <vector>

#include "platform/aax/IPlugAAX.h"
#include "tests/aax/AaxInstanceFixture.h"
#include "tests/support/AllocationCounter.h"

namespace qt::aax::test {
namespace {

constexpr int kMaxBlock = 1024;

TEST_F(AaxInstanceTest, RenderAudioAllocatesNothingOnceConfigured) {
  auto effect = NewEffect();
  std::vector<std::vector<float>> in(2, std::vector<float>(kMaxBlock, 0.7f));
  std::vector<std::vector<float>> out(2, std::vector<float>(kMaxBlock));
  const float* inputs[] = {in[0].data(), in[1].data()};
  float* outputs[] = {out[0].data(), out[1].data()};
  for (int mode = 0; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    // The block that picks up a new mode reconfigures, the one place buffers are sized.
    effect->UpdateParameterNormalizedValue(ParamId(11).c_str(), mode / 4.0);
    effect->RenderAudio(inputs, 2, outputs, 2, kMaxBlock);
    const long allocations = qt::test::AllocationsDuring([&] {
      for (int frames : {1, 17, 64, kMaxBlock - 1, kMaxBlock, 0, -3})
        effect->RenderAudio(inputs, 2, outputs, 2, frames);
      effect->RenderAudio(inputs, 1, outputs, 1, 64);
    });
    EXPECT_EQ(allocations, 0);
  }
  // The counter does see the library's own allocations: writing the state builds JSON.
  std::uint32_t size = 0;
  EXPECT_GT(qt::test::AllocationsDuring([&] { effect->GetChunkSize(IPlugAAX::kStateChunkId, &size); }), 0);
}

}  // namespace
}  // namespace qt::aax::test
