#pragma once

#include <array>
#include <span>

namespace qt {

// Two doubles updated together: lane 0 carries path 0, lane 1 path 1.
using HalfBandLanes = double __attribute__((vector_size(16)));

// The first-order allpass sections of one half-band stage for one channel: even sections form path 0,
// odd ones path 1, each chained in increasing order and run at the stage's lower rate. The up and
// down stages share this and differ only in how they feed and read the two paths.
class HalfBandSections {
 public:
  static constexpr int kMaxCount = 12;

  // Copies in a coefficient set of 12, 4, 3 or 2 values with all state 0; other sizes throw
  // std::invalid_argument.
  explicit HalfBandSections(std::span<const double> coefficients);

  int Count() const { return mCount; }
  void ClearState();

  // Runs m samples through both paths for a set of N coefficients (N == Count()): load(j) gives the
  // two paths' inputs for sample j, store(j, lanes) takes their outputs. Sections 2p and 2p + 1 are
  // one two-lane update; an odd last section is path 0 alone.
  template <int N, typename Load, typename Store>
  void Run(int m, Load load, Store store);

 private:
  std::array<double, kMaxCount> mCoefficients{};
  std::array<double, kMaxCount> mPrevInputs{};
  std::array<double, kMaxCount> mPrevOutputs{};
  int mCount = 0;
};

template <int N, typename Load, typename Store>
void HalfBandSections::Run(int m, Load load, Store store) {
  constexpr int kPairs = N / 2;
  constexpr bool kOddTail = N % 2 != 0;

  // The state stays in locals for the whole run and goes back to the members at its end.
  std::array<HalfBandLanes, kPairs> a;
  std::array<HalfBandLanes, kPairs> x;
  std::array<HalfBandLanes, kPairs> y;
  for (int p = 0; p < kPairs; ++p) {
    a[p] = HalfBandLanes{mCoefficients[2 * p], mCoefficients[2 * p + 1]};
    x[p] = HalfBandLanes{mPrevInputs[2 * p], mPrevInputs[2 * p + 1]};
    y[p] = HalfBandLanes{mPrevOutputs[2 * p], mPrevOutputs[2 * p + 1]};
  }
  [[maybe_unused]] const double aTail = mCoefficients[N - 1];
  [[maybe_unused]] double xTail = mPrevInputs[N - 1];
  [[maybe_unused]] double yTail = mPrevOutputs[N - 1];

  for (int j = 0; j < m; ++j) {
    HalfBandLanes s = load(j);
    for (int p = 0; p < kPairs; ++p) {
      const HalfBandLanes t = (s - y[p]) * a[p] + x[p];
      x[p] = s;
      y[p] = t;
      s = t;
    }
    if constexpr (kOddTail) {
      const double t = (s[0] - yTail) * aTail + xTail;
      xTail = s[0];
      yTail = t;
      s[0] = t;
    }
    store(j, s);
  }

  for (int p = 0; p < kPairs; ++p) {
    mPrevInputs[2 * p] = x[p][0];
    mPrevInputs[2 * p + 1] = x[p][1];
    mPrevOutputs[2 * p] = y[p][0];
    mPrevOutputs[2 * p + 1] = y[p][1];
  }
  if constexpr (kOddTail) {
    mPrevInputs[N - 1] = xTail;
    mPrevOutputs[N - 1] = yTail;
  }
}

}  // namespace qt
