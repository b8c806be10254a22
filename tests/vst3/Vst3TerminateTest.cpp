#include "tests/vst3/Vst3BundleFixture.h"

#include "tests/support/LingeringHostCall.h"

namespace qt::host {
namespace {

using namespace Steinberg;

// The host may let go of its handler once terminate returns: a latency notice our editor thread is
// making (the host lingers in it) ends first, and none begins afterwards. Run under ThreadSanitizer.
TEST_F(Vst3BundleTest, TerminateReturnsOnlyOnceNoCallOfOursIsInsideTheHost) {
  auto instance = NewPreparedInstance(2);
  test::LingeringHostCall host;
  instance->Handler().SetRestartHook([&] { host.Enter(); });
  host.Linger();
  const auto changeMode = [&](double normalized) {
    ParameterChanges changes;
    changes.Add(kOversampling, 0, normalized);
    Planar block(2, 64);
    ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr), kResultOk);
  };
  changeMode(0.0);  // "None": the block's reconfiguration finds another latency
  ASSERT_TRUE(host.WaitForCall()) << "the latency change never reached the host";
  instance->Component()->setActive(false);
  instance->Component()->terminate();
  host.Closed();
  instance->Handler().SetRestartHook({});
  EXPECT_EQ(host.CallsAfterClose(), 0);
}

}  // namespace
}  // namespace qt::host
