#include "dsp/HalfBandKernels.h"

#include <cstring>
#include <tuple>
#include <utility>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/HalfBandKernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace qt {
namespace HWY_NAMESPACE {

// Four lanes as the compiler's own vector type: one 256-bit register from AVX2 on, two 128-bit ones
// below it. Each operation is one IEEE operation per lane; with contraction off nothing is fused.
using Quad = double __attribute__((vector_size(32)));

constexpr int kSectionCounts[] = {12, 4, 3, 2};

HWY_INLINE Quad LoadQuad(const double* from) {
  Quad v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

// Input sample j of both channels, in both paths' lanes.
HWY_INLINE Quad InputSample(const double* in0, const double* in1, int j) { return Quad{in0[j], in0[j], in1[j], in1[j]}; }

// The sections of one step in registers for the length of a run.
template <int N>
struct StepLanes {
  static constexpr int kPairs = N / 2;
  static constexpr int kGroups = (N + 1) / 2;
  Quad a[kGroups];
  Quad x[kGroups];
  Quad y[kGroups];

  HWY_INLINE explicit StepLanes(HalfBandSections& sections) {
    for (int g = 0; g < kGroups; ++g) {
      a[g] = LoadQuad(sections.Coefficients() + 4 * g);
      x[g] = LoadQuad(sections.PrevInputs() + 4 * g);
      y[g] = LoadQuad(sections.PrevOutputs() + 4 * g);
    }
  }

  // Without stereo channel 1's lanes ran on channel 0's signal: their state is not kept.
  HWY_INLINE void StoreTo(HalfBandSections& sections, bool stereo) const {
    const std::size_t bytes = stereo ? sizeof(Quad) : sizeof(Quad) / 2;
    for (int g = 0; g < kGroups; ++g) {
      std::memcpy(sections.PrevInputs() + 4 * g, &x[g], bytes);
      std::memcpy(sections.PrevOutputs() + 4 * g, &y[g], bytes);
    }
  }

  // Both paths of both channels through the step's sections, each t = (s - y) x a + x.
  HWY_INLINE Quad Run(Quad s) {
#pragma GCC unroll 6
    for (int p = 0; p < kPairs; ++p) {
      const Quad t = (s - y[p]) * a[p] + x[p];
      x[p] = s;
      y[p] = t;
      s = t;
    }
    if constexpr (kGroups > kPairs) {
      // The odd last section belongs to path 0: path 1's lanes pass unchanged.
      const Quad t = (s - y[kPairs]) * a[kPairs] + x[kPairs];
      x[kPairs] = s;
      y[kPairs] = t;
      s = __builtin_shufflevector(t, s, 0, 5, 2, 7);
    }
    return s;
  }
};

template <int First, std::size_t... I>
HWY_INLINE auto MakeCascade(HalfBandSections* steps, std::index_sequence<I...>) {
  return std::tuple<StepLanes<kSectionCounts[First + static_cast<int>(I)]>...>(
      StepLanes<kSectionCounts[First + static_cast<int>(I)]>(steps[I])...);
}

template <std::size_t... I, typename Cascade>
HWY_INLINE void StoreCascade(const Cascade& cascade, HalfBandSections* steps, bool stereo, std::index_sequence<I...>) {
  (std::get<I>(cascade).StoreTo(steps[I], stereo), ...);
}

// Step I's two outputs of one input sample, as (c0 path 0, c0 path 1, c1 path 0, c1 path 1), become
// two input samples of step I + 1: the earlier from path 0, the later from path 1. The last step's
// inputs are collected instead of run.
template <std::size_t I, typename Cascade>
HWY_INLINE void FeedLastStep(Cascade& cascade, Quad s, Quad*& lastInputs) {
  if constexpr (I + 1 == std::tuple_size_v<Cascade>) {
    *lastInputs++ = s;
  } else {
    const Quad r = std::get<I>(cascade).Run(s);
    FeedLastStep<I + 1>(cascade, __builtin_shufflevector(r, r, 0, 0, 2, 2), lastInputs);
    FeedLastStep<I + 1>(cascade, __builtin_shufflevector(r, r, 1, 1, 3, 3), lastInputs);
  }
}

// (path 1 + path 0) x 0.5 of a step's result; addition commutes exactly, so both lanes of a channel
// hold that channel's output sample.
HWY_INLINE Quad MeanOfPaths(Quad r) { return (r + __builtin_shufflevector(r, r, 1, 0, 3, 2)) * 0.5; }

// The last step's outputs for one output sample of the cascade, one from each pair of samples at the
// highest rate: the later of a pair enters path 0.
template <typename Cascade>
HWY_INLINE void RunLastStep(Cascade& cascade, const double*& in0, const double*& in1, Quad* outputs) {
  constexpr int kDepth = std::tuple_size_v<Cascade>;
#pragma GCC unroll 8
  for (int k = 0; k < 1 << (kDepth - 1); ++k) {
    outputs[k] = MeanOfPaths(std::get<kDepth - 1>(cascade).Run(Quad{in0[1], in0[0], in1[1], in1[0]}));
    in0 += 2;
    in1 += 2;
  }
}

// One output sample of step I from two of step I + 1 (the last step's come ready-made).
template <std::size_t I, typename Cascade>
HWY_INLINE Quad DownTo(Cascade& cascade, const Quad*& lastOutputs) {
  if constexpr (I + 1 == std::tuple_size_v<Cascade>) {
    return *lastOutputs++;
  } else {
    const Quad earlier = DownTo<I + 1>(cascade, lastOutputs);
    const Quad later = DownTo<I + 1>(cascade, lastOutputs);
    return MeanOfPaths(std::get<I>(cascade).Run(__builtin_shufflevector(later, earlier, 0, 5, 2, 7)));
  }
}

template <int First, int Depth>
HWY_INLINE void Upsample(HalfBandSections* steps, const double* in0, const double* in1, double* out0, double* out1,
                         int count, bool stereo) {
  const auto order = std::make_index_sequence<Depth>();
  auto cascade = MakeCascade<First>(steps, order);
  auto& last = std::get<Depth - 1>(cascade);
  constexpr int kLastInputs = 1 << (Depth - 1);
  // The last step, whose recurrence runs most often, works on sample j while the earlier steps
  // already work on sample j + 1: two independent chains side by side in every iteration.
  Quad next[kLastInputs];
  if (count > 0) {
    Quad* fill = next;
    FeedLastStep<0>(cascade, InputSample(in0, in1, 0), fill);
  }
  for (int j = 0; j < count; ++j) {
    Quad current[kLastInputs];
    for (int k = 0; k < kLastInputs; ++k) current[k] = next[k];
    if (j + 1 < count) {
      Quad* fill = next;
      FeedLastStep<0>(cascade, InputSample(in0, in1, j + 1), fill);
    }
#pragma GCC unroll 8
    for (int k = 0; k < kLastInputs; ++k) {
      const Quad r = last.Run(current[k]);
      // Channel 1 first: without stereo both point at channel 0, whose own lanes must land last.
      std::memcpy(out1, reinterpret_cast<const char*>(&r) + sizeof r / 2, sizeof r / 2);
      std::memcpy(out0, &r, sizeof r / 2);
      out0 += 2;
      out1 += 2;
    }
  }
  StoreCascade(cascade, steps, stereo, order);
}

template <int First, int Depth>
HWY_INLINE void Downsample(HalfBandSections* steps, const double* in0, const double* in1, double* out0, double* out1,
                           int count, bool stereo) {
  const auto order = std::make_index_sequence<Depth>();
  auto cascade = MakeCascade<First>(steps, order);
  constexpr int kLastOutputs = 1 << (Depth - 1);
  // As in Upsample: the last step already works on output sample j + 1 while the earlier steps
  // finish sample j.
  Quad next[kLastOutputs];
  if (count > 0) RunLastStep(cascade, in0, in1, next);
  for (int j = 0; j < count; ++j) {
    Quad current[kLastOutputs];
    for (int k = 0; k < kLastOutputs; ++k) current[k] = next[k];
    if (j + 1 < count) RunLastStep(cascade, in0, in1, next);
    const Quad* lastOutputs = current;
    const Quad r = DownTo<0>(cascade, lastOutputs);
    out1[j] = r[2];  // as in Upsample, channel 0's lanes land last
    out0[j] = r[0];
  }
  StoreCascade(cascade, steps, stereo, order);
}

// The kernel of each valid (first, depth): the whole oversampler's cascades and the single steps.
template <template <int, int> class Kernel, typename... Args>
void RunCascade(int first, int depth, Args... args) {
  if (depth == 1) {
    switch (first) {
      case 0: return Kernel<0, 1>::Run(args...);
      case 1: return Kernel<1, 1>::Run(args...);
      case 2: return Kernel<2, 1>::Run(args...);
      default: return Kernel<3, 1>::Run(args...);
    }
  }
  switch (depth) {
    case 2: return Kernel<0, 2>::Run(args...);
    case 3: return Kernel<0, 3>::Run(args...);
    default: return Kernel<0, 4>::Run(args...);
  }
}

template <int First, int Depth>
struct UpKernel {
  static void Run(HalfBandSections* steps, const double* in0, const double* in1, double* out0, double* out1,
                  int count, bool stereo) {
    Upsample<First, Depth>(steps, in0, in1, out0, out1, count, stereo);
  }
};

template <int First, int Depth>
struct DownKernel {
  static void Run(HalfBandSections* steps, const double* in0, const double* in1, double* out0, double* out1,
                  int count, bool stereo) {
    Downsample<First, Depth>(steps, in0, in1, out0, out1, count, stereo);
  }
};

void UpsampleThroughStepsImpl(HalfBandSections* steps, int first, int depth, const double* in0, const double* in1,
                              double* out0, double* out1, int count, bool stereo) {
  RunCascade<UpKernel>(first, depth, steps, in0, in1, out0, out1, count, stereo);
}

void DownsampleThroughStepsImpl(HalfBandSections* steps, int first, int depth, const double* in0,
                                const double* in1, double* out0, double* out1, int count, bool stereo) {
  RunCascade<DownKernel>(first, depth, steps, in0, in1, out0, out1, count, stereo);
}

}  // namespace HWY_NAMESPACE
}  // namespace qt
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace qt {

HWY_EXPORT(UpsampleThroughStepsImpl);
HWY_EXPORT(DownsampleThroughStepsImpl);

void UpsampleThroughSteps(HalfBandSections* steps, int first, int depth, const double* in0, const double* in1,
                          double* out0, double* out1, int count, bool stereo) {
  HWY_DYNAMIC_DISPATCH(UpsampleThroughStepsImpl)(steps, first, depth, in0, in1, out0, out1, count, stereo);
}

void DownsampleThroughSteps(HalfBandSections* steps, int first, int depth, const double* in0, const double* in1,
                            double* out0, double* out1, int count, bool stereo) {
  HWY_DYNAMIC_DISPATCH(DownsampleThroughStepsImpl)(steps, first, depth, in0, in1, out0, out1, count, stereo);
}

}  // namespace qt
#endif  // HWY_ONCE
