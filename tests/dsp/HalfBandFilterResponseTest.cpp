#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/HalfBandCoefficients.h"
#include "dsp/HalfBandDownStage.h"
#include "dsp/HalfBandUpStage.h"

// Frequency response of each octave step's half-band filter H, measured on the impulse responses of the
// real stage objects and evaluated on fine frequency grids. Frequencies are fractions of the step's
// higher rate.
namespace qt {
namespace {

using Complex = std::complex<double>;

// Long enough for the slowest set (poles at radius sqrt(0.988) per higher-rate sample) to decay below
// 1e-20 of its peak.
constexpr int kImpulseLength = 16384;

double Db(double magnitude) { return 20.0 * std::log10(magnitude); }

// h at the higher rate, from the up stage: it is 2H behind zero insertion, so an input impulse gives 2h.
std::vector<double> ImpulseResponseOfUpStage(std::span<const double> coefficients) {
  HalfBandUpStage up(coefficients);
  std::vector<double> input(kImpulseLength / 2, 0.0);
  input[0] = 1.0;
  std::vector<double> h(kImpulseLength);
  up.Upsample(input.data(), h.data(), kImpulseLength / 2);
  for (double& v : h) v *= 0.5;
  return h;
}

// h from the down stage, which keeps every second sample of H's output: an impulse on the later sample
// of a pair yields h's even taps, one on the earlier sample its odd taps.
std::vector<double> ImpulseResponseOfDownStage(std::span<const double> coefficients) {
  std::vector<double> h(kImpulseLength);
  std::vector<double> taps(kImpulseLength / 2);
  for (int phase = 0; phase < 2; ++phase) {
    HalfBandDownStage down(coefficients);
    std::vector<double> input(kImpulseLength, 0.0);
    input[1 - phase] = 1.0;
    down.Downsample(input.data(), taps.data(), kImpulseLength / 2);
    for (int j = 0; j < kImpulseLength / 2; ++j) h[2 * j + phase] = taps[j];
  }
  return h;
}

// The impulse response without its tail below 1e-20 of the peak, which no dB figure here can see.
std::vector<double> Trimmed(std::vector<double> h) {
  double peak = 0.0;
  for (double v : h) peak = std::max(peak, std::fabs(v));
  while (!h.empty() && std::fabs(h.back()) < 1e-20 * peak) h.pop_back();
  return h;
}

Complex Response(const std::vector<double>& h, double frequency) {
  const Complex zInverse = std::polar(1.0, -2.0 * std::numbers::pi * frequency);
  Complex sum = 0.0;
  for (auto it = h.rbegin(); it != h.rend(); ++it) sum = sum * zInverse + *it;  // Horner in z^-1
  return sum;
}

// H(z) = 1/2 (A0(z^2) + z^-1 A1(z^2)), each A the product of its path's (a + z^-2) / (1 + a z^-2).
Complex AnalyticResponse(std::span<const double> coefficients, double frequency) {
  const Complex zInverse = std::polar(1.0, -2.0 * std::numbers::pi * frequency);
  const Complex zInverse2 = zInverse * zInverse;
  Complex paths[2] = {1.0, 1.0};
  for (std::size_t k = 0; k < coefficients.size(); ++k) {
    paths[k % 2] *= (coefficients[k] + zInverse2) / (1.0 + coefficients[k] * zInverse2);
  }
  return 0.5 * (paths[0] + zInverse * paths[1]);
}

// Each step keeps the band up to 0.49 of the base rate and rejects everything from 0.51 of it up to its
// higher rate's half, where the images of the kept band lie: as fractions of a higher rate of R times
// the base rate, pass to 0.49 / R and stop from 0.5 - 0.49 / R.
struct StepCase {
  const char* name;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
  std::span<const double> coefficients;
  int higherRate;  // in multiples of the base rate
  double minAttenuationDb;

  double PassEdge() const { return 0.49 / higherRate; }
  double StopEdge() const { return 0.5 - 0.49 / higherRate; }
};

class HalfBandFilterResponse : public testing::TestWithParam<StepCase> {};

TEST_P(HalfBandFilterResponse, UpAndDownStageRealiseTheSameFilter) {
  const std::span<const double> set = GetParam().coefficients;
  const std::vector<double> h = ImpulseResponseOfUpStage(set);
  EXPECT_EQ(ImpulseResponseOfDownStage(set), h);
  for (double f : {0.0, 0.1, 0.25, 0.3, 0.45}) {
    EXPECT_NEAR(std::abs(Response(h, f) - AnalyticResponse(set, f)), 0.0, 1e-12) << "at " << f;
  }
}

TEST_P(HalfBandFilterResponse, MeetsItsPassBandStopBandAndHalfPowerPoint) {
  const StepCase& step = GetParam();
  const std::vector<double> h = Trimmed(ImpulseResponseOfUpStage(step.coefficients));
  constexpr int kGrid = 2000;

  double worstRippleDb = 0.0;
  for (int i = 0; i <= kGrid; ++i) {
    const double f = step.PassEdge() * i / kGrid;
    worstRippleDb = std::max(worstRippleDb, std::fabs(Db(std::abs(Response(h, f)))));
  }
  EXPECT_LT(worstRippleDb, 1e-9);

  double leastAttenuationDb = INFINITY;
  for (int i = 0; i <= kGrid; ++i) {
    const double f = step.StopEdge() + (0.5 - step.StopEdge()) * i / kGrid;
    leastAttenuationDb = std::min(leastAttenuationDb, -Db(std::abs(Response(h, f))));
  }
  EXPECT_GE(leastAttenuationDb, step.minAttenuationDb);

  // Both paths are allpass, so the half-power point sits exactly at a quarter of the higher rate.
  EXPECT_NEAR(Db(std::abs(Response(h, 0.25))), -10.0 * std::log10(2.0), 1e-9);
  EXPECT_NEAR(Db(std::abs(Response(h, 0.25))), -3.01, 0.005);
}

const StepCase kSteps[] = {
    {"BaseTo2x", kHalfBandBaseTo2x, 2, 104.5},
    {"2xTo4x", kHalfBand2xTo4x, 4, 118.5},
    {"4xTo8x", kHalfBand4xTo8x, 8, 135.5},
    {"8xTo16x", kHalfBand8xTo16x, 16, 125.5},
};

INSTANTIATE_TEST_SUITE_P(AllSteps, HalfBandFilterResponse, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qt
