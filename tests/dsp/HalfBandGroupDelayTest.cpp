#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/HalfBandGroupDelay.h"
#include "dsp/HalfBandOversampler.h"
#include "platform/os/ScopedFlushDenormals.h"

namespace qt {
namespace {

const auto kIdentity = [](double** in, double** out, int n) {
  for (int i = 0; i < n; ++i) out[0][i] = in[0][i];
};

// The oversampler's response to signal, run through an identity callback in blocks of 64.
std::vector<double> Respond(int exponent, std::vector<double> signal) {
  HalfBandOversampler oversampler(exponent, true, 1, 1);
  oversampler.PrepareForBlockSize(64);
  for (std::size_t done = 0; done < signal.size(); done += 64) {
    double* channel[] = {signal.data() + done};
    oversampler.RunOversampled(channel, channel, 64, 1, 1, kIdentity);
  }
  return signal;
}

TEST(HalfBandGroupDelayTest, IsTheFirstMomentOfTheImpulseResponse) {
  for (int exponent = 0; exponent <= 4; ++exponent) {
    SCOPED_TRACE(exponent);
    std::vector<double> impulse(8192, 0.0);
    impulse[0] = 1.0;
    const std::vector<double> response = Respond(exponent, impulse);
    double sum = 0.0;
    double moment = 0.0;
    for (std::size_t n = 0; n < response.size(); ++n) {
      sum += response[n];
      moment += static_cast<double>(n) * response[n];
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
    EXPECT_NEAR(HalfBandGroupDelay(exponent), moment / sum, 1e-6);
  }
  EXPECT_EQ(HalfBandGroupDelay(0), 0.0);
  EXPECT_NEAR(HalfBandGroupDelay(4), 5.148129, 1e-6);
}

// Silence after a signal: some sections round the smallest subnormal back to itself and would hold
// a subnormal state for ever. Audio callbacks flush them; the filters then settle on exact zero.
TEST(HalfBandGroupDelayTest, SilenceSettlesOnExactZeroWhenDenormalsAreFlushed) {
  std::vector<double> burstThenSilence(64 * 1024, 0.0);
  for (int i = 0; i < 256; ++i) burstThenSilence[i] = std::sin(0.3 * i);

  const ScopedFlushDenormals flush;
  for (int exponent = 1; exponent <= 4; ++exponent) {
    SCOPED_TRACE(exponent);
    const std::vector<double> response = Respond(exponent, burstThenSilence);
    for (std::size_t i = response.size() - 4096; i < response.size(); ++i) ASSERT_EQ(response[i], 0.0) << i;
  }
}

}  // namespace
}  // namespace qt
