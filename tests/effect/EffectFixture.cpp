/*
 * Provides the test support: an oversampler probe, audio blocks that carry per-channel pointer
 * arrays, and an effect fixture that gives each test its own per-user data folder. The fixture
 * constructor points XDG_DATA_HOME at a new temporary folder before any instance is made. The
 * destructor clears the variable and deletes the folder, so instances from Create read and write
 * only there.
 */
#include "EffectFixture.h"

#include <algorithm>

#include "effect/VersionProfile.h"

namespace qt {

// Runs the oversampler twice, in place, with a callback that only counts. One frame first, so the
// number of calls gives the rate. Then maxFrames frames, so the largest count seen gives the
// prepared block size.
QuorvaTrelixInspector::OversamplerShape QuorvaTrelixInspector::Measure(HalfBandOversampler& oversampler,
                                                                       int maxFrames) {
  std::vector<double> left(static_cast<std::size_t>(maxFrames));
  std::vector<double> right(static_cast<std::size_t>(maxFrames));
  double* channels[] = {left.data(), right.data()};
  int calls = 0;
  int largest = 0;
  const auto count = [&](double**, double**, int n) {
    ++calls;
    largest = std::max(largest, n);
  };
  oversampler.RunOversampled(channels, channels, 1, 2, 2, count);
  // Taken before the second run, which adds its own calls to the same counter.
  const int rate = calls;
  oversampler.RunOversampled(channels, channels, maxFrames, 2, 2, count);
  return {rate, largest};
}

AudioBlock::AudioBlock(int nChannels, int nFrames, double value)
    : inputs(static_cast<std::size_t>(nChannels), std::vector<double>(static_cast<std::size_t>(nFrames), value)),
      outputs(static_cast<std::size_t>(nChannels), std::vector<double>(static_cast<std::size_t>(nFrames), 0.0)) {
  // The pointers point into the channel vectors, so replacing an inner vector makes them stale
  // until they are set again.
  for (auto& channel : inputs) inputPointers.push_back(channel.data());
  for (auto& channel : outputs) outputPointers.push_back(channel.data());
}

EffectTest::EffectTest() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qt-effect-XXXXXX").string();
  // mkdtemp fills in the six X characters in place, in the string's own buffer, and creates the
  // folder.
  mDataHome = mkdtemp(pattern.data());
  setenv("XDG_DATA_HOME", mDataHome.c_str(), 1);
}

EffectTest::~EffectTest() {
  unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(mDataHome);
}

std::unique_ptr<QuorvaTrelix> EffectTest::Create() {
  return std::unique_ptr<QuorvaTrelix>(CreatePluginInstance(InstanceInfo{&mLoop}));
}

std::unique_ptr<QuorvaTrelix> EffectTest::CreateRunning() {
  auto effect = Create();
  // The instance is announced only where the version profile says the wrapper announces all
  // parameters.
  if (kVersionProfile.wrapperAnnouncesAllParams) effect->Initialize();
  effect->Reset(48000.0, 64);
  return effect;
}

double Value(const QuorvaTrelix& effect, int paramIdx) { return ParamValue(effect.ParamAt(paramIdx)); }

std::vector<double> Values(const QuorvaTrelix& effect) {
  std::vector<double> values;
  for (int i = 0; i < kParamCount; ++i) values.push_back(Value(effect, i));
  return values;
}

}  // namespace qt
