#include "dsp/HalfBandUpStage.h"

namespace qt {
namespace {

template <int N>
void UpsampleWith(HalfBandSections& sections, const double* input, double* output, int count) {
  sections.Run<N>(
      count, [input](int j) { return HalfBandLanes{input[j], input[j]}; },
      [output](int j, HalfBandLanes result) {
        output[2 * j] = result[0];
        output[2 * j + 1] = result[1];
      });
}

}  // namespace

void HalfBandUpStage::Upsample(const double* input, double* output, int count) {
  switch (mSections.Count()) {
    case 12: return UpsampleWith<12>(mSections, input, output, count);
    case 4: return UpsampleWith<4>(mSections, input, output, count);
    case 3: return UpsampleWith<3>(mSections, input, output, count);
    default: return UpsampleWith<2>(mSections, input, output, count);  // the only size left
  }
}

}  // namespace qt
