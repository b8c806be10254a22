#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/aax/AaxLibrary.h"
#include "tests/support/SharedLibrary.h"
#include "tests/support/TempDataHome.h"

namespace qt::aax::test {

using EffectPtr = std::unique_ptr<AAX_IEffectParameters, AaxReleaser<AAX_IEffectParameters>>;

// The AAX library registered once per test suite, with a private per-user folder; instances made
// through the registered effect create procedure and initialised as the host does.
class AaxInstanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // A new effect object, initialised with mController.
  EffectPtr NewEffect();

  double Normalized(AAX_IEffectParameters& effect, int paramIdx);
  std::vector<double> AllNormalized(AAX_IEffectParameters& effect);
  static std::vector<std::uint8_t> Chunk(AAX_IEffectParameters& effect);
  // Equal values, up to the last digits a link follower may differ in after a restore.
  static void ExpectSameValues(const std::vector<double>& actual, const std::vector<double>& expected);

  RecordingController mController;

  static std::unique_ptr<AaxLibrary> sLibrary;
  static std::unique_ptr<RecordingAaxHost> sHost;
  static std::unique_ptr<qt::test::TempDataHome> sDataHome;
};

// The host's identifier of parameter paramIdx.
std::string ParamId(int paramIdx);

}  // namespace qt::aax::test
