/*
 * Holds the text helpers for parameter messages, and picks the VST 2 or VST 3 loader from the file
 * path alone.
 */
#include "tools/host/HostedPlugin.h"

#include "tools/host/HostedVst2.h"
#include "tools/host/HostedVst3.h"

namespace qt::host {

std::string OneOfTexts(const std::vector<std::string>& texts) {
  std::string listed = "one of ";
  // An empty list gives just "one of ", and each later text follows a comma and a space.
  for (std::size_t i = 0; i < texts.size(); ++i) listed += (i == 0 ? "" : ", ") + texts[i];
  return listed;
}

std::string NumberRange(const std::string& low, const std::string& high, const std::string& unit) {
  return "a number from " + low + " to " + WithUnit(high, unit);
}

std::string WithUnit(const std::string& text, const std::string& unit) {
  return unit.empty() ? text : text + " " + unit;
}

std::unique_ptr<HostedPlugin> LoadHostedPlugin(const std::string& path, std::string* error) {
  // "/p/a.so" is VST 2, but "/p/a.vst3/Contents/x86_64-linux/a.so" contains ".vst3/" and goes to
  // the VST 3 loader.
  const bool vst2 = path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0 &&
                    path.find(".vst3/") == std::string::npos;
  if (vst2) return HostedVst2::Load(path, error);
  return HostedVst3::Load(path, error);
}

}  // namespace qt::host
