#include "tools/host/HostedPlugin.h"

#include "tools/host/HostedVst2.h"
#include "tools/host/HostedVst3.h"

namespace qt::host {

std::unique_ptr<HostedPlugin> LoadHostedPlugin(const std::string& path, std::string* error) {
  const bool vst2 = path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0 &&
                    path.find(".vst3/") == std::string::npos;
  if (vst2) return HostedVst2::Load(path, error);
  return HostedVst3::Load(path, error);
}

}  // namespace qt::host
