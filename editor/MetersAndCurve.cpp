#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "editor/EditorTags.h"
#include "editor/PageJson.h"
#include "effect/GainConversion.h"
#include "effect/QuorvaTrelix.h"

namespace qt {

namespace {

// The curve's x values are accumulated sums of the step, which gives exactly 100 of them.
constexpr double kCurveStart = -1.0;
constexpr double kCurveStep = 0.02;
constexpr double kCurveEnd = 1.0;
constexpr double kLevelFloorDb = -60.0;

// The page gets numbers only. The highest value sent is the level of the largest finite sample (about
// 6165 dB), which every finite peak stays within; an infinite peak, and a gain of 0 or so close to it
// that its reduction would be higher, are shown as it.
double MeterDb(double db, double lowest) {
  static const double kHighestDb = GainToDb(std::numeric_limits<double>::max());
  if (!(db >= lowest)) return lowest;  // a NaN too
  return std::min(db, kHighestDb);
}

double LevelDb(double peak) { return MeterDb(GainToDb(peak), kLevelFloorDb); }

}  // namespace

void QuorvaTrelix::SendMetersAndCurve() {
  // The flag is taken before the curve is computed: a change landing meanwhile marks it again.
  if (mCurveDirty.Exchange(false)) {
    mTransferCurve.clear();
    for (double x = kCurveStart; x < kCurveEnd; x += kCurveStep) mTransferCurve.push_back(x * mClippers[0].ComputeGain(x));
    if (IsEditorOpen()) {
      const std::string text = SerializeForPage(nlohmann::json(mTransferCurve));
      SendMessageToEditor(kMsgTagTransferCurve, static_cast<int>(text.size()), text.data());
    }
  }

  double smallestGain = 1.0;
  for (int c = 0; c < std::min(mNumChannels.Load(), kMaxChannels); ++c) {
    SendControlValueToEditor(kCtrlTagInputMeterL + c, LevelDb(mInputPeaks[c].Exchange(0.0)));
    SendControlValueToEditor(kCtrlTagOutputMeterL + c, LevelDb(mOutputPeaks[c].Exchange(0.0)));
    smallestGain = std::min(mClippers[c].GetMinimumGain(), smallestGain);
  }
  SendControlValueToEditor(kCtrlTagGainReduction, MeterDb(std::fabs(GainToDb(smallestGain)), 0.0));
}

}  // namespace qt
