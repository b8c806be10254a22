// The AAX library's processing allocates nothing once configured: its operator new binds to this
// program's counting one, so everything inside RenderAudio is counted. Making it fail shows what
// the library does without memory.
#include <functional>
#include <string>
#include <utility>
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

// With no memory to be had, every call that does work fails or does without: no exception reaches
// the host, and a chunk that cannot be read changes nothing.
TEST_F(AaxInstanceTest, NoExceptionLeavesACall) {
  auto effect = NewEffect();
  effect->UpdateParameterNormalizedValue(ParamId(6).c_str(), 0.8);
  const std::vector<std::uint8_t> saved = Chunk(*effect);
  effect->UpdateParameterNormalizedValue(ParamId(6).c_str(), 0.3);
  std::vector<std::uint8_t> written(saved.size() + 64);
  std::uint32_t size = 0;
  const auto procs = sHost->CreateProcs();
  EffectPtr fresh(static_cast<AAX_IEffectParameters*>(procs.at(0)()));
  std::unique_ptr<AAX_IEffectGUI, AaxReleaser<AAX_IEffectGUI>> gui(static_cast<AAX_IEffectGUI*>(procs.at(1)()));
  RecordingAaxHost otherHost;
  AAX_ICollection* definition = nullptr;
  const std::string trackName(200, 't');
  std::vector<std::vector<float>> in(2, std::vector<float>(kMaxBlock, 0.7f));
  std::vector<std::vector<float>> out(2, std::vector<float>(kMaxBlock));
  const float* inputs[] = {in[0].data(), in[1].data()};
  float* outputs[] = {out[0].data(), out[1].data()};
  const auto created = [](void* object) {
    if (object == nullptr) return AAX_ERROR_NULL_OBJECT;
    static_cast<AAX_IEffectParameters*>(object)->Release();
    return AAX_SUCCESS;
  };

  const std::vector<std::pair<std::string, std::function<AAX_Result()>>> calls = {
      {"SetChunk", [&] { return effect->SetChunk(IPlugAAX::kStateChunkId, saved.data(), saved.size()); }},
      {"GetChunkSize", [&] { return effect->GetChunkSize(IPlugAAX::kStateChunkId, &size); }},
      {"GetChunk",
       [&] { return effect->GetChunk(IPlugAAX::kStateChunkId, written.data(), written.size(), &size); }},
      {"Initialize", [&] { return fresh->Initialize(&mController); }},
      {"effect create proc", [&] { return created(procs.at(0)()); }},
      {"editor create proc", [&] { return procs.at(1)() == nullptr ? AAX_ERROR_NULL_OBJECT : AAX_SUCCESS; }},
      {"UpdateParameterNormalizedValue", [&] { return effect->UpdateParameterNormalizedValue("12", 1.0); }},
      {"NotificationReceived",
       [&] {
         return effect->NotificationReceived(AAX_eNotificationEvent_TrackNameChanged, trackName.data(),
                                             trackName.size());
       }},
      {"RenderAudio", [&] { effect->RenderAudio(inputs, 2, outputs, 2, kMaxBlock); return AAX_SUCCESS; }},
      {"editor Initialize", [&] { return gui->Initialize(effect.get()); }},
      {"editor TimerWakeup", [&] { return gui->TimerWakeup(); }},
      {"ACFRegisterPlugin", [&] { return sLibrary->registerPlugin(&otherHost, &definition); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    AAX_Result result = AAX_SUCCESS;
    EXPECT_NO_THROW(qt::test::WithAllocationsFailing([&] { result = call(); }));
    if (name.find("Chunk") != std::string::npos || name.find("create") != std::string::npos) {
      EXPECT_NE(result, AAX_SUCCESS);
    }
  }
  EXPECT_DOUBLE_EQ(Normalized(*effect, 6), 0.3);  // no chunk was applied
  gui->Uninitialize();
}

}  // namespace
}  // namespace qt::aax::test
