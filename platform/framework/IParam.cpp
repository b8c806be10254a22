/*
 * Defines parameters and applies the store rule. Define and the Define*Param helpers fill an
 * IParam, and ConstrainParamValue rounds and clamps each value before it is stored or shown. The
 * text functions convert between values and what a host shows, using display texts first and
 * fixed-precision numbers otherwise.
 */
#include "platform/framework/IParam.h"

#include <algorithm>
#include <cmath>

#include "platform/framework/NumberText.h"

namespace qt {

namespace {

constexpr std::size_t kMaxParamTextLength = 31;
constexpr int kMaxExactPrecision = 5;
constexpr int kFallbackPrecision = 6;

std::string_view TrimSpaces(std::string_view text) {
  // Only spaces and tabs are trimmed.
  const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // The four-iterator form of equal also requires equal lengths.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// A rounded value of zero keeps no sign: "-0.0" would read as a setting below zero.
std::string WithoutNegativeZero(std::string text) {
  // Example: "-0.00" becomes "0.00", while "-0.5" keeps its sign, since '5' is not among the
  // allowed characters.
  if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

std::string CutText(std::string_view text) {
  return std::string(text.substr(0, std::min(text.size(), kMaxParamTextLength)));
}

// The smallest n in 0..5 for which step x 10^n is whole, else 6.
int PrecisionForStep(double step) {
  // Example: step 0.25 is not whole at n = 0 or n = 1 (2.5) but is at n = 2 (25), giving two
  // decimals; a non-finite step gives 6.
  double scaled = step;
  for (int n = 0; n <= kMaxExactPrecision; ++n) {
    if (std::isfinite(scaled) && std::floor(scaled) == scaled) return n;
    scaled *= 10.0;
  }
  return kFallbackPrecision;
}

}  // namespace

void IParam::Define(const ParamDefinition& definition) {
  // A type already set survives a later Define.
  if (mType == ParamType::kNone) mType = definition.type;
  mName = CutText(definition.name);
  mLabel = CutText(definition.label);
  mGroup = CutText(definition.group);
  mMinimum = definition.minimum;
  // Example: minimum 0, maximum 0 and step 1 give maximum 1.
  mMaximum = std::max(definition.maximum, definition.minimum + definition.step);
  mStep = definition.step;
  mDefault = definition.defaultValue;
  mUnit = definition.unit;
  mFlags = definition.flags;
  // Stored after range, step and flags are set, since the store rule reads them.
  mValue.Store(ConstrainParamValue(*this, mDefault));
  mDisplayPrecision = PrecisionForStep(mStep);
  mShape = definition.shape;
  mDisplayTexts = definition.displayTexts;
}

void DefineGainParam(IParam& param, std::string_view name, double defaultValue, double minimum,
                     double maximum, double step, int flags, std::string_view group) {
  ParamDefinition definition;
  definition.type = ParamType::kDouble;
  definition.name = name;
  definition.label = "dB";
  definition.group = group;
  definition.defaultValue = defaultValue;
  definition.minimum = minimum;
  definition.maximum = maximum;
  definition.step = step;
  definition.unit = kUnitDB;
  definition.flags = flags;
  param.Define(definition);
}

void DefineBoolParam(IParam& param, std::string_view name, bool defaultValue, std::string_view label,
                     int flags, std::string_view group, std::string_view offText, std::string_view onText) {
  ParamDefinition definition;
  definition.type = ParamType::kBool;
  definition.name = name;
  definition.label = label;
  definition.group = group;
  definition.defaultValue = defaultValue ? 1.0 : 0.0;
  definition.minimum = 0.0;
  definition.maximum = 1.0;
  definition.step = 1.0;
  definition.unit = kUnitCustom;
  definition.flags = flags | kFlagStepped;
  definition.displayTexts = {std::string(offText), std::string(onText)};
  param.Define(definition);
}

void DefineEnumParam(IParam& param, std::string_view name, int defaultValue,
                     std::initializer_list<std::string_view> texts, int flags, std::string_view group) {
  ParamDefinition definition;
  definition.type = ParamType::kEnum;
  definition.name = name;
  definition.group = group;
  definition.defaultValue = defaultValue;
  definition.minimum = 0.0;
  // With no texts this is -1, which Define raises to minimum + step = 1.
  definition.maximum = static_cast<double>(texts.size()) - 1.0;
  definition.step = 1.0;
  definition.unit = kUnitCustom;
  definition.flags = flags | kFlagStepped;
  for (std::string_view text : texts) definition.displayTexts.emplace_back(text);
  param.Define(definition);
}

double ConstrainParamValue(const IParam& param, double value) {
  // Example: step 0.5 and value 1.3 give round(2.6) × 0.5 = 1.5. Rounding runs before the NaN
  // check, so a step of zero, which yields NaN here (0/0, or infinity × 0), also ends at the
  // minimum.
  if (param.IsStepped()) value = std::round(value / param.Step()) * param.Step();
  if (std::isnan(value)) return param.Minimum();
  return std::min(param.Maximum(), std::max(param.Minimum(), value));
}

void StoreParamValue(IParam& param, double value) { param.mValue.Store(ConstrainParamValue(param, value)); }

double ParamToNormalized(const IParam& param, double value) {
  // There is no clamping: a value outside the range gives a normalised value outside 0 to 1.
  return (value - param.Minimum()) / (param.Maximum() - param.Minimum());
}

double ParamFromNormalized(const IParam& param, double normalized) {
  return (param.Maximum() - param.Minimum()) * normalized + param.Minimum();
}

double ParamValue(const IParam& param) { return param.Value(); }

const std::string& ParamName(const IParam& param) { return param.Name(); }

std::string ParamDisplayText(const IParam& param, double value) {
  const double stored = ConstrainParamValue(param, value);
  const std::vector<std::string>& texts = param.DisplayTexts();
  // The truncated value picks the display text, so enum value 2 shows texts[2]; an empty text or
  // an index outside the list falls back to the number.
  const double whole = std::trunc(stored);
  if (whole >= 0.0 && whole < static_cast<double>(texts.size())) {
    const std::string& text = texts[static_cast<std::size_t>(whole)];
    if (!text.empty()) return text;
  }
  return WithoutNegativeZero(FixedText(stored, param.DisplayPrecision()));
}

std::optional<double> ParamValueFromText(const IParam& param, std::string_view text) {
  text = TrimSpaces(text);
  const std::vector<std::string>& texts = param.DisplayTexts();
  for (std::size_t v = 0; v < texts.size(); ++v) {
    // Display texts are matched exactly, case included, before any number is parsed.
    if (!texts[v].empty() && texts[v] == text) return ConstrainParamValue(param, static_cast<double>(v));
  }
  const std::optional<LeadingNumber> number = ParseLeadingNumber(text);
  if (!number) return std::nullopt;
  const std::string_view unit = TrimSpaces(number->rest);
  // A unit after the number must equal the label ignoring case: "-3 dB" and "-3 db" work for a
  // gain, while a parameter with an empty label takes no unit at all.
  if (!unit.empty() && (param.Label().empty() || !EqualIgnoringAsciiCase(unit, param.Label()))) return std::nullopt;
  return ConstrainParamValue(param, number->value);
}

}  // namespace qt
