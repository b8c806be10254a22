#pragma once

#include "tests/support/PlanarAudio.h"
#include "tests/support/TempDataHome.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst3Module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qt::host {

// Parameter ids as the host sees them: the plug-in's own in their fixed order, then the host bypass.
inline constexpr Steinberg::Vst::ParamID kPositiveCeiling = 3;
inline constexpr Steinberg::Vst::ParamID kNegativeCeiling = 4;
inline constexpr Steinberg::Vst::ParamID kInput = 6;
inline constexpr Steinberg::Vst::ParamID kDelta = 9;
inline constexpr Steinberg::Vst::ParamID kOversampling = 11;
inline constexpr Steinberg::Vst::ParamID kHostBypass = 12;

// Loads the built bundle once per test suite, through dlopen and its factory as a host does.
class Vst3BundleTest : public ::testing::Test {
 protected:
  static constexpr int kMaxBlock = 512;

  static void SetUpTestSuite();
  static void TearDownTestSuite();

  static Vst3Module& Module() { return *sModule; }
  // A new, initialised instance of the effect.
  static std::unique_ptr<PluginInstance> NewInstance();
  // A new instance prepared for 64-bit blocks of up to kMaxBlock frames.
  static std::unique_ptr<PluginInstance> NewPreparedInstance(int channels, double sampleRate = 48000.0);

 private:
  static std::unique_ptr<test::TempDataHome> sDataHome;
  static std::unique_ptr<Vst3Module> sModule;
};

using test::Planar;

}  // namespace qt::host
