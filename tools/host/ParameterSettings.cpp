/*
 * Turns --set NAME=TEXT strings into HostedPlugin calls. Each string is split at its first '=',
 * the name is checked against ParameterNames, and the value is set from its text. The text the
 * plug-in then shows is compared with the text asked for, which reveals clamping. LeadingNumber
 * and WasClamped make that comparison, and Joined lists the names for the error line.
 */
#include "tools/host/ParameterSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qt::host {

namespace {

// The number at the start of text and how many decimals it is written with; false when there is none.
bool LeadingNumber(const std::string& text, double& value, int& decimals) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value)) return false;
  const std::string written = text.substr(0, static_cast<std::size_t>(end - text.c_str()));
  const std::size_t point = written.find('.');
  // "12.50 dB" gives 12.5 with 2 decimals, and "-3" gives 0 decimals.
  decimals = point == std::string::npos ? 0 : static_cast<int>(written.size() - point - 1);
  return true;
}

// Whether the plug-in shows a number further from the one asked for than its display rounds: it
// kept the value within its range.
bool WasClamped(const std::string& asked, const std::string& shown) {
  double askedValue = 0.0;
  double shownValue = 0.0;
  int askedDecimals = 0;
  int shownDecimals = 0;
  if (!LeadingNumber(asked, askedValue, askedDecimals) || !LeadingNumber(shown, shownValue, shownDecimals)) {
    return false;
  }
  // The tolerance is half a unit of the shown text's last digit. Asked 20 and shown 15.0 (1
  // decimal) differ by 5, more than 0.05, so that counts as clamped. Asked 3.14 and shown 3.1
  // differ by 0.04, which does not. The 1e-9 factor keeps an exact half-unit rounding from
  // counting.
  return std::abs(askedValue - shownValue) > 0.5 * std::pow(10.0, -shownDecimals) * (1.0 + 1e-9);
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

}  // namespace

bool ApplyParameterSettings(HostedPlugin& plugin, const std::vector<std::string>& settings) {
  for (const std::string& setting : settings) {
    // Without '=', both substr positions fall to the end, so "Gain" gives the name Gain and an
    // empty text. "A=b=c" gives the name A and the text "b=c".
    const std::size_t equals = std::min(setting.find('='), setting.size());
    const std::string name = setting.substr(0, equals);
    const std::string text = setting.substr(std::min(equals + 1, setting.size()));
    // The names are fetched again for every setting. The first refusal returns at once, so later
    // settings are never applied.
    const std::vector<std::string> names = plugin.ParameterNames();
    if (std::ranges::find(names, name) == names.end()) {
      std::fprintf(stderr, "qtrelix-host: no parameter is named \"%s\"; the parameters are %s\n", name.c_str(),
                   Joined(names).c_str());
      return false;
    }
    if (!plugin.SetFromText(name, text)) {
      std::fprintf(stderr, "qtrelix-host: cannot set %s to \"%s\": it takes %s\n", name.c_str(), text.c_str(),
                   plugin.AcceptedTexts(name).c_str());
      return false;
    }
    const std::string shown = plugin.ValueText(name);
    // A clamp only warns: the loop goes on and the result stays true.
    if (WasClamped(text, shown)) {
      std::fprintf(stderr, "qtrelix-host: %s %s is beyond its range: set to %s\n", name.c_str(), text.c_str(),
                   shown.c_str());
    }
  }
  return true;
}

}  // namespace qt::host
