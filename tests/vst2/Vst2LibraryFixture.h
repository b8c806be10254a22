#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "effect/ParamIndex.h"
#include "tests/support/PlanarAudio.h"
#include "tests/support/TempDataHome.h"
#include "tools/host/Vst2Instance.h"
#include "tools/host/Vst2Library.h"

namespace qt::host {

using test::Planar;

// Loads the built VST 2 library once per test suite, through dlopen and its entry point as a host does.
class Vst2LibraryTest : public ::testing::Test {
 protected:
  static constexpr int kMaxBlock = 512;

  static void SetUpTestSuite();
  static void TearDownTestSuite();

  static Vst2Library& Library() { return *sLibrary; }
  // A new instance from the entry point, not opened yet.
  static std::unique_ptr<Vst2Instance> NewInstance(const char* entry = "VSTPluginMain");
  static std::unique_ptr<Vst2Instance> NewOpenInstance();
  // Opened and switched on for blocks of up to kMaxBlock frames.
  static std::unique_ptr<Vst2Instance> NewPreparedInstance(int channels, double sampleRate = 48000.0);

 private:
  static std::unique_ptr<test::TempDataHome> sDataHome;
  static std::unique_ptr<Vst2Library> sLibrary;
};

}  // namespace qt::host
