#pragma once

namespace qt {

class IPluginBase;

// Defines the twelve parameters of ParamIndex on the framework's parameter objects; each takes its
// default as current value.
void DefineParams(IPluginBase& plugin);

}  // namespace qt
