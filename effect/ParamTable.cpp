/*
 * Declares the twelve parameters in ParamIndex order with names, defaults, ranges and labels;
 * gains, knee widths and ceilings are in dB with 0.1 dB steps.
 */
#include "effect/ParamTable.h"

#include "effect/ParamIndex.h"
#include "platform/framework/IPluginBase.h"

namespace qt {

namespace {

constexpr double kGainStep = 0.1;
constexpr double kKneeWidthMax = 30.0;
constexpr double kCeilingMin = -30.0;
constexpr double kInOutRange = 15.0;

}  // namespace

void DefineParams(IPluginBase& plugin) {
  DefineGainParam(plugin.ParamAt(kPositiveKneeWidth), "Positive knee width", 0.0, 0.0, kKneeWidthMax, kGainStep, 0, "");
  // Negative knee width, Negative ceiling and Output carry kFlagMeta; each is the follower that a
  // link moves.
  DefineGainParam(plugin.ParamAt(kNegativeKneeWidth), "Negative knee width", 0.0, 0.0, kKneeWidthMax, kGainStep,
                  kFlagMeta, "");
  // The three link switches default to on, so each follower tracks its leader from the start.
  DefineBoolParam(plugin.ParamAt(kLinkKnee), "Link knee", true, "", 0, "", "off", "on");
  DefineGainParam(plugin.ParamAt(kPositiveCeiling), "Positive ceiling", 0.0, kCeilingMin, 0.0, kGainStep, 0, "");
  DefineGainParam(plugin.ParamAt(kNegativeCeiling), "Negative ceiling", 0.0, kCeilingMin, 0.0, kGainStep, kFlagMeta,
                  "");
  DefineBoolParam(plugin.ParamAt(kLinkCeiling), "Link ceiling", true, "", 0, "", "off", "on");
  // With Link I/O on, Output follows as the inverse gain, -Input dB, within the same ±15 dB.
  DefineGainParam(plugin.ParamAt(kInput), "Input", 0.0, -kInOutRange, kInOutRange, kGainStep, 0, "");
  DefineGainParam(plugin.ParamAt(kOutput), "Output", 0.0, -kInOutRange, kInOutRange, kGainStep, kFlagMeta, "");
  DefineBoolParam(plugin.ParamAt(kLinkInOut), "Link I/O", true, "", 0, "", "off", "on");
  DefineBoolParam(plugin.ParamAt(kDelta), "Delta", false, "", 0, "", "off", "on");
  DefineBoolParam(plugin.ParamAt(kBypass), "Bypass", false, "", 0, "", "off", "on");
  // Defaults to Auto; the labels follow OversamplingMode order, and the factors shown match
  // ChooseOversampling's totals.
  DefineEnumParam(plugin.ParamAt(kOversampling), "Oversampling", kOversamplingAuto,
                  {"None", "Good (16x)", "Optimal (32x)", "Insane (256x)", "Auto"}, 0, "");
}

}  // namespace qt
