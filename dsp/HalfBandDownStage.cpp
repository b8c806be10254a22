#include "dsp/HalfBandDownStage.h"

namespace qt {
namespace {

template <int N>
void DownsampleWith(HalfBandSections& sections, const double* input, double* output, int count) {
  sections.Run<N>(
      count, [input](int j) { return HalfBandLanes{input[2 * j + 1], input[2 * j]}; },
      [output](int j, HalfBandLanes result) { output[j] = (result[1] + result[0]) * 0.5; });
}

}  // namespace

void HalfBandDownStage::Downsample(const double* input, double* output, int count) {
  switch (mSections.Count()) {
    case 12: return DownsampleWith<12>(mSections, input, output, count);
    case 4: return DownsampleWith<4>(mSections, input, output, count);
    case 3: return DownsampleWith<3>(mSections, input, output, count);
    default: return DownsampleWith<2>(mSections, input, output, count);  // the only size left
  }
}

}  // namespace qt
