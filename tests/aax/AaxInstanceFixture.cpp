/*
 * Loads the AAX library and registers its effect once per test suite, inside a private per-user
 * data folder, then makes effect instances through the first create procedure the host recorded.
 * The helpers read effect state the way a host does: normalized values by host identifier, and the
 * state chunk by asking its size first. The library, host and folder are static, so every test in
 * the suite shares them.
 */
#include "tests/aax/AaxInstanceFixture.h"

#include "platform/aax/IPlugAAX.h"

namespace qt::aax::test {

std::unique_ptr<AaxLibrary> AaxInstanceTest::sLibrary;
std::unique_ptr<RecordingAaxHost> AaxInstanceTest::sHost;
std::unique_ptr<qt::test::TempDataHome> AaxInstanceTest::sDataHome;

void AaxInstanceTest::SetUpTestSuite() {
  sDataHome = std::make_unique<qt::test::TempDataHome>();
  sLibrary = std::make_unique<AaxLibrary>(QT_AAX_LIBRARY);
  sHost = std::make_unique<RecordingAaxHost>();
  AAX_ICollection* definition = nullptr;
  ASSERT_EQ(sLibrary->registerPlugin(sHost.get(), &definition), AAX_SUCCESS);
}

// Released in the reverse of set-up order, so the per-user folder outlives both the library and
// the host.
void AaxInstanceTest::TearDownTestSuite() {
  sHost.reset();
  sLibrary.reset();
  sDataHome.reset();
}

EffectPtr AaxInstanceTest::NewEffect() {
  // Takes the first create procedure the registration recorded. If it gives null, the failure is
  // recorded and null is returned without calling Initialize.
  EffectPtr effect(static_cast<AAX_IEffectParameters*>(sHost->CreateProcs().at(0)()));
  EXPECT_NE(effect, nullptr);
  if (effect) {
    EXPECT_EQ(effect->Initialize(&mController), AAX_SUCCESS);
  }
  return effect;
}

double AaxInstanceTest::Normalized(AAX_IEffectParameters& effect, int paramIdx) {
  // Starts at -1.0, outside 0..1, so a failed read shows up as an out-of-range value.
  double value = -1.0;
  EXPECT_EQ(effect.GetParameterNormalizedValue(ParamId(paramIdx).c_str(), &value), AAX_SUCCESS);
  return value;
}

std::vector<double> AaxInstanceTest::AllNormalized(AAX_IEffectParameters& effect) {
  std::int32_t count = 0;
  // If the call fails, count stays 0 and the result is empty.
  effect.GetNumberOfParameters(&count);
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(Normalized(effect, i));
  return values;
}

std::vector<std::uint8_t> AaxInstanceTest::Chunk(AAX_IEffectParameters& effect) {
  std::uint32_t size = 0;
  EXPECT_EQ(effect.GetChunkSize(IPlugAAX::kStateChunkId, &size), AAX_SUCCESS);
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t written = 0;
  EXPECT_EQ(effect.GetChunk(IPlugAAX::kStateChunkId, bytes.data(), size, &written), AAX_SUCCESS);
  EXPECT_EQ(written, size);
  return bytes;
}

void AaxInstanceTest::ExpectSameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  // Because the ASSERT above only returns from this helper, a size mismatch skips the per-value
  // checks here but not the caller's remaining steps.
  for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-12) << "parameter " << i;
}

// Host identifiers are 1-based: paramIdx 6 gives "7".
std::string ParamId(int paramIdx) { return std::to_string(paramIdx + 1); }

}  // namespace qt::aax::test
