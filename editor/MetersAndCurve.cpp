#include <algorithm>
#include <cmath>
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

double LevelDb(double peak) { return std::max(kLevelFloorDb, GainToDb(peak)); }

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
  SendControlValueToEditor(kCtrlTagGainReduction, std::fabs(GainToDb(smallestGain)));
}

}  // namespace qt
