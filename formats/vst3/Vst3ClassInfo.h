#pragma once

#include <pluginterfaces/base/ipluginbase.h>

namespace qt::vst3 {

// The plug-in's class identifier, formed from four words through the SDK's identifier type so each
// platform lays out the bytes the SDK's way.
Steinberg::FUID MakeClassId();

// The factory record: who makes the plug-in; announces UTF-16 class information.
Steinberg::PFactoryInfo MakeFactoryInfo();

// The extended record of the one class, filled once per process.
const Steinberg::PClassInfo2& DescribeClass();

}  // namespace qt::vst3
