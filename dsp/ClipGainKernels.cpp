#include "dsp/ClipGainKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "dsp/ClipGainConstants.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/ClipGainKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace qt {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DU = hn::RebindToUnsigned<D>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

constexpr unsigned long long kMantissaBits = 0x000FFFFFFFFFFFFFull;
constexpr unsigned long long kHalfExponentBits = 0x3FE0000000000000ull;  // 0.5's exponent field
constexpr unsigned long long kTwoTo52Bits = 0x4330000000000000ull;
constexpr double kTwoTo52 = 4503599627370496.0;
constexpr double kTwoTo54 = 18014398509481984.0;  // lifts a subnormal into the normal range
constexpr double kQuietMarginDb = 0.1;

// The settings as vectors, both sides, chosen per lane by the sample's sign.
struct SideVectors {
  V ceiling;
  V width;
  V kneeLow;
  V kneeHigh;

  SideVectors(D d, const ClipperSide& side)
      : ceiling(hn::Set(d, side.ceiling)),
        width(hn::Set(d, side.width)),
        kneeLow(hn::Set(d, side.kneeLow)),
        kneeHigh(hn::Set(d, side.kneeHigh)) {}
};

struct SettingVectors {
  SideVectors positive;
  SideVectors negative;
  V slope;

  SettingVectors(D d, const ClipperSettings& settings)
      : positive(d, settings.positive), negative(d, settings.negative), slope(hn::Set(d, settings.slope)) {}
};

// frexp of |x| for every lane: |x| = m x 2^e with 0.5 <= m < 1; m = e = 0 for zero, m = |x| and
// e = 0 for an infinity or a NaN, as the C library gives them. e comes back as a double (exact).
HWY_INLINE void Frexp(D d, V magnitude, V& m, V& e) {
  const DU du;
  const auto fieldMask = hn::Set(du, 0x7FFull);
  auto bits = hn::BitCast(du, magnitude);
  auto field = hn::ShiftRight<52>(bits);
  // Zeros, subnormals, infinities and NaNs are rare: one test keeps their handling off the usual path.
  const auto unusual = hn::Or(hn::Eq(field, hn::Zero(du)), hn::Eq(field, fieldMask));
  V bias = hn::Set(d, 1022.0);
  M keep = hn::FirstN(d, 0);
  M zero = hn::FirstN(d, 0);
  if (!hn::AllFalse(du, unusual)) {
    const M subnormal = hn::RebindMask(d, hn::Eq(field, hn::Zero(du)));
    keep = hn::RebindMask(d, hn::Eq(field, fieldMask));
    zero = hn::Eq(magnitude, hn::Zero(d));
    bits = hn::BitCast(du, hn::IfThenElse(subnormal, hn::Mul(magnitude, hn::Set(d, kTwoTo54)), magnitude));
    field = hn::ShiftRight<52>(bits);
    bias = hn::IfThenElse(subnormal, hn::Set(d, 1022.0 + 54.0), bias);
  }
  const V scaled = hn::BitCast(d, hn::Or(hn::And(bits, hn::Set(du, kMantissaBits)), hn::Set(du, kHalfExponentBits)));
  m = hn::IfThenElse(keep, magnitude, hn::IfThenZeroElse(zero, scaled));
  // The exponent field as a double: its bits below 2^52's, minus 2^52.
  const V field52 = hn::Sub(hn::BitCast(d, hn::Or(field, hn::Set(du, kTwoTo52Bits))), hn::Set(d, kTwoTo52));
  e = hn::IfThenZeroElse(hn::Or(zero, keep), hn::Sub(field52, bias));
}

// The reduction in dB for every lane, in the scalar computation's order of operations.
HWY_INLINE V ReductionDb(D d, const SettingVectors& s, V x) {
  const M negative = hn::Lt(x, hn::Zero(d));
  const V ceiling = hn::IfThenElse(negative, s.negative.ceiling, s.positive.ceiling);
  const V width = hn::IfThenElse(negative, s.negative.width, s.positive.width);
  const V low = hn::IfThenElse(negative, s.negative.kneeLow, s.positive.kneeLow);
  const V high = hn::IfThenElse(negative, s.negative.kneeHigh, s.positive.kneeHigh);

  V m;
  V e;
  Frexp(d, hn::Abs(x), m, e);
  V p = hn::Sub(hn::Mul(hn::Set(d, kLog2FitC3), m), hn::Set(d, kLog2FitC2));
  p = hn::Add(hn::Mul(p, m), hn::Set(d, kLog2FitC1));
  p = hn::Sub(hn::Mul(p, m), hn::Set(d, kLog2FitC0));
  const V level = hn::Mul(hn::Mul(hn::Add(e, p), hn::Set(d, kLog10Of2)), hn::Set(d, 20.0));

  const M inKnee = hn::And(hn::And(hn::Gt(high, level), hn::Gt(width, hn::Zero(d))), hn::Gt(level, low));
  const V knee = hn::Mul(hn::Sub(low, level),
                         hn::Mul(hn::Mul(hn::Div(hn::Sub(level, low), width), hn::Set(d, 0.5)), s.slope));
  const V t = hn::Mul(hn::Sub(ceiling, level), s.slope);
  const V line = hn::IfThenElseZero(hn::And(hn::Gt(level, ceiling), hn::Lt(t, hn::Zero(d))), t);
  return hn::IfThenElse(inKnee, knee, line);
}

// 10^(g/20) as exp((g x ln 10) / 20); exactly 1 where g is 0, and no exponential at all when every
// lane is. A NaN reduction gives a NaN gain, as std::exp does.
HWY_INLINE V GainFromReduction(D d, V g) {
  const M none = hn::Eq(g, hn::Zero(d));
  const V one = hn::Set(d, 1.0);
  if (hn::AllTrue(d, none)) return one;
  const V argument = hn::Div(hn::Mul(g, hn::Set(d, kLn10)), hn::Set(d, 20.0));
  const V gain = hn::IfThenElse(hn::IsNaN(argument), argument, hn::Exp(d, argument));
  return hn::IfThenElse(none, one, gain);
}

HWY_INLINE V GainOf(D d, const SettingVectors& s, V x) { return GainFromReduction(d, ReductionDb(d, s, x)); }

// A magnitude below which no level estimate reaches a knee or a ceiling, so that the reduction is
// exactly 0 without computing it: 0.1 dB below the lowest edge, far beyond the estimate's 0.008 dB
// error. Zero is not below it: its estimate is the cubic's constant term. NaN settings give NaN,
// which nothing is below.
double QuietBelow(const ClipperSettings& settings) {
  const double lowest = std::min({settings.positive.kneeLow, settings.positive.ceiling, settings.negative.kneeLow,
                                  settings.negative.ceiling});
  return std::pow(10.0, (lowest - kQuietMarginDb) / 20);
}

// Samples per pair of passes: a multiple of every vector length, small enough to stay in the first-level cache.
constexpr std::size_t kRunLength = 64;

double ClipSamplesImpl(const ClipperSettings& settings, double inputOffset, double* samples, int count) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  const SettingVectors s(d, settings);
  const V offset = hn::Set(d, inputOffset);
  const V quiet = hn::Set(d, QuietBelow(settings));
  V smallest = hn::Set(d, 1.0);

  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t whole = n - n % lanes;
  // Two passes over each run of samples, the reductions first and the gains after: each pass is a
  // short chain of dependent operations, so the processor overlaps many vectors of it.
  HWY_ALIGN double reductions[kRunLength];
  for (std::size_t start = 0; start < whole; start += kRunLength) {
    const std::size_t end = std::min(whole, start + kRunLength);
    for (std::size_t i = start; i < end; i += lanes) {
      const V v = hn::Sub(hn::LoadU(d, samples + i), offset);
      hn::StoreU(v, d, samples + i);
      const V magnitude = hn::Abs(v);
      const bool belowEveryEdge = hn::AllTrue(d, hn::And(hn::Lt(magnitude, quiet), hn::Gt(magnitude, hn::Zero(d))));
      hn::Store(belowEveryEdge ? hn::Zero(d) : ReductionDb(d, s, v), d, reductions + (i - start));
    }
    for (std::size_t i = start; i < end; i += lanes) {
      const V v = hn::LoadU(d, samples + i);
      const V gain = GainFromReduction(d, hn::Load(d, reductions + (i - start)));
      smallest = hn::IfThenElse(hn::Gt(smallest, gain), gain, smallest);
      hn::StoreU(hn::Mul(v, gain), d, samples + i);
    }
  }
  const std::size_t i = whole;
  if (i < n) {
    // The last partial vector goes through a full one; its unused lanes never count as gains.
    HWY_ALIGN double tail[hn::MaxLanes(d)] = {};
    const std::size_t rest = n - i;
    std::copy_n(samples + i, rest, tail);
    const V v = hn::Sub(hn::Load(d, tail), offset);
    const V gain = GainOf(d, s, v);
    smallest = hn::IfThenElse(hn::And(hn::FirstN(d, rest), hn::Gt(smallest, gain)), gain, smallest);
    hn::Store(hn::Mul(v, gain), d, tail);
    std::copy_n(tail, rest, samples + i);
  }

  HWY_ALIGN double perLane[hn::MaxLanes(d)];
  hn::Store(smallest, d, perLane);
  double minimum = 1.0;
  for (std::size_t k = 0; k < lanes; ++k) minimum = minimum > perLane[k] ? perLane[k] : minimum;
  return minimum;
}

void ComputeClipGainsImpl(const ClipperSettings& settings, const double* x, double* gains, int count) {
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  const SettingVectors s(d, settings);
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  for (std::size_t i = 0; i < n; i += lanes) {
    HWY_ALIGN double block[hn::MaxLanes(d)] = {};
    const std::size_t used = std::min(lanes, n - i);
    std::copy_n(x + i, used, block);
    hn::Store(GainOf(d, s, hn::Load(d, block)), d, block);
    std::copy_n(block, used, gains + i);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace qt
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qt {

HWY_EXPORT(ClipSamplesImpl);
HWY_EXPORT(ComputeClipGainsImpl);

double ClipSamples(const ClipperSettings& settings, double inputOffset, double* samples, int count) {
  return HWY_DYNAMIC_DISPATCH(ClipSamplesImpl)(settings, inputOffset, samples, count);
}

void ComputeClipGains(const ClipperSettings& settings, const double* x, double* gains, int count) {
  HWY_DYNAMIC_DISPATCH(ComputeClipGainsImpl)(settings, x, gains, count);
}

}  // namespace qt
#endif  // HWY_ONCE
