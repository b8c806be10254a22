#pragma once

#include <pluginterfaces/base/funknown.h>

namespace qt::vst3 {

// The create function registered with the factory: a new effect object, as its IAudioProcessor,
// carrying one reference. The context is ignored.
Steinberg::FUnknown* CreateVst3Instance(void* context);

}  // namespace qt::vst3
