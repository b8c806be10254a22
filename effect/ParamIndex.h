#pragma once

namespace qt {

// The twelve parameters in their fixed order: the host's order, the order of the saved state and
// the page's parameter ids.
enum ParamIndex : int {
  kPositiveKneeWidth = 0,
  kNegativeKneeWidth,
  kLinkKnee,
  kPositiveCeiling,
  kNegativeCeiling,
  kLinkCeiling,
  kInput,
  kOutput,
  kLinkInOut,
  kDelta,
  kBypass,
  kOversampling,
  kParamCount
};

// The values of kOversampling.
enum OversamplingMode : int {
  kOversamplingNone = 0,
  kOversamplingGood,
  kOversamplingOptimal,
  kOversamplingInsane,
  kOversamplingAuto,
};

}  // namespace qt
