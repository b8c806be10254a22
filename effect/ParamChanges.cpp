#include "effect/GainConversion.h"
#include "effect/QuorvaTrelix.h"

namespace qt {

namespace {

// A switch is on at 0.5 and above; anything else, a value that is not a number included, is off.
constexpr double kSwitchThreshold = 0.5;

bool IsOn(double value) { return value >= kSwitchThreshold; }

// The three one-way links: with its switch on, a change of the leader (or the switch) moves the follower.
struct Link {
  int leader;
  int linkSwitch;
  int follower;
};
constexpr Link kLinks[] = {
    {kPositiveKneeWidth, kLinkKnee, kNegativeKneeWidth},
    {kPositiveCeiling, kLinkCeiling, kNegativeCeiling},
    {kInput, kLinkInOut, kOutput},
};

// The link whose follower a change of paramIdx moves (paramIdx is its leader or its switch), or null.
const Link* LinkMovedBy(int paramIdx) {
  for (const Link& link : kLinks) {
    if (paramIdx == link.leader || paramIdx == link.linkSwitch) return &link;
  }
  return nullptr;
}

}  // namespace

void QuorvaTrelix::SetFollower(int follower, double value) {
  SetParamFromNormalized(follower, StoreForNormalized(follower, value));
}

// "Link I/O" switched on sets "Output" from the inverse of the input gain, as processing does.
std::optional<IPluginBase::FollowerMove> QuorvaTrelix::LinkedFollowerMove(int paramIdx) const {
  const Link* link = LinkMovedBy(paramIdx);
  if (link == nullptr || !IsOn(Value(link->linkSwitch))) return std::nullopt;
  double value = Value(link->leader);
  if (paramIdx == kLinkInOut) {
    value = GainToDb(1.0 / DbToGain(value));
  } else if (link->follower == kOutput) {
    value = -value;
  }
  return FollowerMove{link->follower, value};
}

void QuorvaTrelix::ApplyLink(int paramIdx) {
  if (const auto move = LinkedFollowerMove(paramIdx)) SetFollower(move->follower, move->value);
}

void QuorvaTrelix::ApplyKneeLink() {
  ApplyLink(kLinkKnee);
  mCurveDirty.Store(true);
}

void QuorvaTrelix::ApplyCeilingLink() {
  ApplyLink(kLinkCeiling);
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
      ApplyLink(kInput);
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

// A link switch turned on has just moved its follower: the page hears of it as well.
void QuorvaTrelix::SendLinkedParamToEditor(int paramIdx, ParamChangeSource) {
  const Link* link = LinkMovedBy(paramIdx);
  if (link != nullptr && IsOn(Value(link->linkSwitch))) {
    SendParamValueToEditor(link->follower, Value(link->follower), false);
  }
}

}  // namespace qt
