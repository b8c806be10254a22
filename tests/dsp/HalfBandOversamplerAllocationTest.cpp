#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dsp/HalfBandOversampler.h"
#include "tests/support/AllocationCounter.h"

namespace qt {
namespace {

// The effect's shape of use: an outer oversampler whose callback (a lambda holding one pointer) runs an
// inner one in place, at every pair of rates, within the prepared block and beyond it.
TEST(HalfBandOversamplerRealtime, NestedRunsNeverAllocate) {
  for (bool blockMode : {true, false}) {
    for (int outerExponent = 0; outerExponent <= 4; ++outerExponent) {
      for (int innerExponent = 0; innerExponent <= 4; ++innerExponent) {
        HalfBandOversampler outer(outerExponent, blockMode, 2, 2);
        HalfBandOversampler inner(innerExponent, blockMode, 2, 2);
        outer.PrepareForBlockSize(64);
        inner.PrepareForBlockSize(64);
        std::vector<double> left(200, 0.5);
        std::vector<double> right(200, -0.5);
        double* io[2] = {left.data(), right.data()};

        const long allocations = test::AllocationsDuring([&] {
          for (int frames : {64, 200}) {
            outer.RunOversampled(io, io, frames, 2, 2, [&inner](double** in, double** out, int n) {
              inner.RunOversampled(in, in, n, 2, 2, [](double**, double**, int) {});
              for (int c = 0; c < 2; ++c) std::copy(in[c], in[c] + n, out[c]);
            });
          }
        });
        EXPECT_EQ(allocations, 0)
            << "outer " << outerExponent << " inner " << innerExponent << " block mode " << blockMode;
      }
    }
  }
}

// The buffers always have room for the highest rate: once prepared, a change of rate (with the same
// preparation repeated, as the effect's reconfiguration does) allocates nothing and keeps the
// prepared block length.
TEST(HalfBandOversamplerRealtime, RateChangesAfterPreparingNeverAllocate) {
  constexpr int kBlock = 1024;
  HalfBandOversampler oversampler(0, true, 2, 2);
  oversampler.PrepareForBlockSize(kBlock);
  std::vector<double> left(kBlock, 0.5);
  std::vector<double> right(kBlock, -0.5);
  double* io[2] = {left.data(), right.data()};

  for (int exponent : {4, 1, 3, 0, 2, 4}) {
    int largestChunk = 0;
    const long allocations = test::AllocationsDuring([&] {
      oversampler.SetFactor(exponent);
      oversampler.PrepareForBlockSize(kBlock);
      oversampler.RunOversampled(io, io, kBlock, 2, 2, [&largestChunk](double** in, double** out, int n) {
        largestChunk = std::max(largestChunk, n);
        for (int c = 0; c < 2; ++c) std::copy(in[c], in[c] + n, out[c]);
      });
    });
    EXPECT_EQ(allocations, 0) << "exponent " << exponent;
    EXPECT_EQ(largestChunk, kBlock) << "exponent " << exponent;
  }
}

}  // namespace
}  // namespace qt
