#include <algorithm>

#include "effect/GainConversion.h"
#include "effect/QuorvaTrelix.h"

namespace qt {

namespace {

// A switch is on at 0.5 and above; anything else, a value that is not a number included, is off.
constexpr double kSwitchThreshold = 0.5;

bool IsOn(double value) { return value >= kSwitchThreshold; }

}  // namespace

void QuorvaTrelix::SetFollower(int follower, double value) {
  IParam& param = ParamAt(follower);
  StoreParamValue(param, value);
  const double normalized =
      std::clamp(ParamToNormalized(param, ConstrainParamValue(param, ParamValue(param))), 0.0, 1.0);
  SetParamFromNormalized(follower, normalized);
}

void QuorvaTrelix::ApplyKneeLink() {
  if (IsOn(Value(kLinkKnee))) SetFollower(kNegativeKneeWidth, Value(kPositiveKneeWidth));
  mCurveDirty.Store(true);
}

void QuorvaTrelix::ApplyCeilingLink() {
  if (IsOn(Value(kLinkCeiling))) SetFollower(kNegativeCeiling, Value(kPositiveCeiling));
  mCurveDirty.Store(true);
}

void QuorvaTrelix::ApplyParamChange(int paramIdx, ParamChangeSource, int) {
  switch (paramIdx) {
    case kPositiveKneeWidth: {
      const double width = Value(kPositiveKneeWidth);
      for (ChannelClipper& clipper : mClippers) clipper.SetPositiveKneeWidth(width);
      ApplyKneeLink();
      break;
    }
    case kNegativeKneeWidth: {
      const double width = Value(kNegativeKneeWidth);
      for (ChannelClipper& clipper : mClippers) clipper.SetNegativeKneeWidth(width);
      mCurveDirty.Store(true);
      break;
    }
    case kLinkKnee:
      ApplyKneeLink();
      break;
    case kPositiveCeiling: {
      const double ceiling = Value(kPositiveCeiling);
      for (ChannelClipper& clipper : mClippers) clipper.SetPositiveCeiling(ceiling);
      ApplyCeilingLink();
      break;
    }
    case kNegativeCeiling: {
      const double ceiling = Value(kNegativeCeiling);
      for (ChannelClipper& clipper : mClippers) clipper.SetNegativeCeiling(ceiling);
      mCurveDirty.Store(true);
      break;
    }
    case kLinkCeiling:
      ApplyCeilingLink();
      break;
    case kInput: {
      const double input = Value(kInput);
      mInputGain.Store(DbToGain(input));
      if (IsOn(Value(kLinkInOut))) SetFollower(kOutput, -input);
      break;
    }
    case kOutput:
      mOutputGain.Store(DbToGain(Value(kOutput)));
      break;
    case kLinkInOut:
      if (IsOn(Value(kLinkInOut))) {
        const double inverse = 1.0 / mInputGain.Load();
        mOutputGain.Store(inverse);
        SetFollower(kOutput, GainToDb(inverse));
      }
      break;
    case kDelta:
      mDelta.Store(IsOn(Value(kDelta)));
      break;
    case kBypass:
      mBypass.Store(IsOn(Value(kBypass)));
      break;
    case kOversampling:
      mOversamplingChanged.Store(true);
      break;
    default:
      break;
  }
}

void QuorvaTrelix::SendLinkedParamToEditor(int paramIdx, ParamChangeSource) {
  int link = -1;
  int follower = -1;
  switch (paramIdx) {
    // A link switch turned on has just moved its follower: the page hears of it as well.
    case kPositiveKneeWidth:
    case kLinkKnee:
      link = kLinkKnee;
      follower = kNegativeKneeWidth;
      break;
    case kPositiveCeiling:
    case kLinkCeiling:
      link = kLinkCeiling;
      follower = kNegativeCeiling;
      break;
    case kInput:
    case kLinkInOut:
      link = kLinkInOut;
      follower = kOutput;
      break;
    default:
      return;
  }
  if (IsOn(Value(link))) SendParamValueToEditor(follower, Value(follower), false);
}

}  // namespace qt
