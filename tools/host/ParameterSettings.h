#pragma once

#include <string>
#include <vector>

#include "tools/host/HostedPlugin.h"

namespace qt::host {

// Applies qtrelix-host's --set NAME=TEXT options in order. A setting the plug-in cannot take stops
// there with one line on standard error that says why (the parameter names, or what the parameter
// takes); a number beyond a parameter's range is set to its end and said so. False when one was
// refused.
bool ApplyParameterSettings(HostedPlugin& plugin, const std::vector<std::string>& settings);

}  // namespace qt::host
