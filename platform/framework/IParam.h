#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/RelaxedAtomic.h"

namespace qt {

enum class ParamType : int { kNone = 0, kBool = 1, kInt = 2, kEnum = 3, kDouble = 4 };

enum ParamUnit : int { kUnitDB = 4, kUnitCustom = 21 };

enum ParamFlag : int {
  kFlagCannotAutomate = 0x1,
  kFlagStepped = 0x2,
  kFlagMeta = 0x10,  // a parameter other parameters drive; informational only
};

// Only the linear shape exists: normalised = (value - min) / (max - min).
enum class ParamShape : int { kLinear = 0 };

// What a definition passes; the three Define*Param operations fill it.
struct ParamDefinition {
  ParamType type = ParamType::kNone;
  std::string_view name;
  std::string_view label;
  std::string_view group;
  double defaultValue = 0.0;
  double minimum = 0.0;
  double maximum = 1.0;
  double step = 1.0;
  ParamUnit unit = kUnitCustom;
  int flags = 0;
  std::vector<std::string> displayTexts;  // entry v is the text of value v
  ParamShape shape = ParamShape::kLinear;
};

// One parameter: its definition and its current value. The value is written only through the
// store rule (StoreParamValue) as one atomic 64-bit store, so any thread may write and read it at
// any time and sees whole values; no lock guards it. Definitions run only during construction.
class IParam {
 public:
  // Runs the definition steps: type (unless one is set), texts cut to 31 bytes, range (maximum at
  // least minimum + step), step, default, unit and flags, the default as current value through the
  // store rule, display precision, shape and display texts.
  void Define(const ParamDefinition& definition);

  ParamType Type() const { return mType; }
  const std::string& Name() const { return mName; }
  const std::string& Label() const { return mLabel; }
  const std::string& Group() const { return mGroup; }
  double Minimum() const { return mMinimum; }
  double Maximum() const { return mMaximum; }
  double Step() const { return mStep; }
  double Default() const { return mDefault; }
  ParamUnit Unit() const { return mUnit; }
  int Flags() const { return mFlags; }
  bool IsStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool CanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  ParamShape Shape() const { return mShape; }
  int DisplayPrecision() const { return mDisplayPrecision; }
  const std::vector<std::string>& DisplayTexts() const { return mDisplayTexts; }

  double Value() const { return mValue.Load(); }

 private:
  friend void StoreParamValue(IParam& param, double value);

  ParamType mType = ParamType::kNone;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  double mMinimum = 0.0;
  double mMaximum = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  ParamUnit mUnit = kUnitCustom;
  int mFlags = 0;
  ParamShape mShape = ParamShape::kLinear;
  int mDisplayPrecision = 0;
  std::vector<std::string> mDisplayTexts;
  RelaxedAtomic<double> mValue{0.0};
};

// A double parameter in dB: unit label "dB", unit code 4, linear shape.
void DefineGainParam(IParam& param, std::string_view name, double defaultValue, double minimum,
                     double maximum, double step, int flags, std::string_view group);

// A switch: range 0 to 1, step 1, stepped, unit code 21, linear, display texts off and on.
void DefineBoolParam(IParam& param, std::string_view name, bool defaultValue, std::string_view label,
                     int flags, std::string_view group, std::string_view offText, std::string_view onText);

// A list: range 0 to texts - 1, step 1, stepped, empty label, unit code 21, linear, one text per value.
void DefineEnumParam(IParam& param, std::string_view name, int defaultValue,
                     std::initializer_list<std::string_view> texts, int flags, std::string_view group);

// The store rule without the store: rounded to the step (halves away from zero) when stepped, then
// clamped to [minimum, maximum]. A value that is not a number becomes the minimum.
double ConstrainParamValue(const IParam& param, double value);

// Stores ConstrainParamValue(value) as one atomic 64-bit write.
void StoreParamValue(IParam& param, double value);

double ParamToNormalized(const IParam& param, double value);
double ParamFromNormalized(const IParam& param, double normalized);

double ParamValue(const IParam& param);
const std::string& ParamName(const IParam& param);

// The text a host shows for value. The value is taken by the store rule first, so a stepped
// parameter shows the setting it would run: its non-empty display text, else the number with the
// parameter's display precision (never "-0.0"). The same in every process locale.
std::string ParamDisplayText(const IParam& param, double value);

// The value a text names, by the store rule: a display text, or one decimal number with an optional
// unit label after it ("2.5", "-3 dB"), white space around allowed. Nothing for any other text:
// "", "nan", "0x10", "5dB extra". The same in every process locale.
std::optional<double> ParamValueFromText(const IParam& param, std::string_view text);

}  // namespace qt
