// The library's registration as an AAX host sees it, through ACFRegisterPlugin with a collection
// that records every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/aax/AaxLibrary.h"

namespace qt::aax::test {
namespace {

std::vector<std::string> Algorithm(const std::string& nativeId, const std::string& audioSuiteId,
                                   const std::string& stemFormat) {
  return {
      "NewComponentDescriptor",
      "AddAudioIn",
      "AddAudioOut",
      "AddMIDINode transport Transport 0x00000000",
      "NewPropertyMap",
      "AddProperty kManufacturerID 0x51767261",  // 'Qvra'
      "AddProperty kProductID 0x4465446F",       // 'DeDo'
      "AddProperty kPlugInID_Native " + nativeId,
      "AddProperty kPlugInID_AudioSuite " + audioSuiteId,
      "AddProperty kInputStemFormat " + stemFormat,
      "AddProperty kOutputStemFormat " + stemFormat,
      "AddProperty kLatencyContribution 0x00000000",
      "AddProperty kCanBypass 0x00000001",
      "AddProcessProc",
      "AddComponent",
  };
}

// The whole description of a registration in which nothing fails.
std::vector<std::string> FullDescription() {
  std::vector<std::string> calls = {
      "NewEffectDescriptor",
      "AddEffectName QuorvaTrelix",
      "AddCollectionName QuorvaTrelix",
      "AddEffectCategory 0x00000000",
  };
  // Mono: 'IEF1' and 'IEA1'; stereo: 'IEF2' and 'IEA2'.
  for (const auto& step : Algorithm("0x49454631", "0x49454131", "0x00000001")) calls.push_back(step);
  for (const auto& step : Algorithm("0x49454632", "0x49454132", "0x00010002")) calls.push_back(step);
  for (const char* step :
       {"AddCreateProc 0", "AddCreateProc 1", "RegisterEffectInCollection com.Quorva.aax.QuorvaTrelix",
        "SetCollectionMaker Quorva", "SetCollectionVersion 0x00010000"}) {
    calls.push_back(step);
  }
  return calls;
}

class AaxRegistrationTest : public ::testing::Test {
 protected:
  AaxLibrary mLibrary{QT_AAX_LIBRARY};
  RecordingAaxHost mHost;
  AAX_ICollection* mDefinition = nullptr;

  AAX_Result Register() { return mLibrary.registerPlugin(&mHost, &mDefinition); }
  const std::vector<std::string>& Calls() { return mHost.Log().calls; }
};

TEST_F(AaxRegistrationTest, DescribesOneEffectWithAMonoAndAStereoAlgorithm) {
  ASSERT_EQ(Register(), AAX_SUCCESS);
  EXPECT_EQ(Calls(), FullDescription());
  EXPECT_EQ(mDefinition, mHost.Collection());
  const auto procs = mHost.CreateProcs();
  ASSERT_EQ(procs.size(), 2u);
  EXPECT_NE(procs.at(0), procs.at(1));
}

// Failing name, category, create-procedure and registration calls are collected, not stopping the
// description: the effect is not registered, the failure is traced, maker and version still set.
TEST_F(AaxRegistrationTest, FailingCallsAreOredTracedAndStillSetMakerAndVersion) {
  struct Case {
    std::vector<std::pair<std::string, AAX_Result>> failures;
    AAX_Result result;
    int traces;  // after each algorithm while the result is not 0, and once at the end
  };
  const std::vector<Case> cases = {
      {{{"AddEffectName", AAX_ERROR_INVALID_PARAMETER_ID}}, AAX_ERROR_INVALID_PARAMETER_ID, 3},
      {{{"AddEffectCategory", AAX_ERROR_NULL_OBJECT}}, AAX_ERROR_NULL_OBJECT, 3},
      {{{"AddEffectName", AAX_ERROR_INVALID_PARAMETER_ID}, {"AddEffectCategory", AAX_ERROR_NULL_OBJECT}},
       AAX_ERROR_INVALID_PARAMETER_ID | AAX_ERROR_NULL_OBJECT,
       3},
      {{{"AddCreateProc", AAX_ERROR_UNIMPLEMENTED}}, AAX_ERROR_UNIMPLEMENTED, 1},
      {{{"RegisterEffectInCollection", AAX_ERROR_INVALID_ARGUMENT}}, AAX_ERROR_INVALID_ARGUMENT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures.front().first + (c.failures.size() > 1 ? " and more" : ""));
    RecordingAaxHost host;
    for (const auto& [operation, result] : c.failures) host.Log().failures[operation] = result;
    AAX_ICollection* definition = reinterpret_cast<AAX_ICollection*>(&host);  // not null: it must be cleared
    EXPECT_EQ(mLibrary.registerPlugin(&host, &definition), c.result);
    EXPECT_EQ(definition, nullptr);
    const auto& calls = host.Log().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Trace err == AAX_SUCCESS"), c.traces);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AddComponent"), 2) << "both algorithms described";
    const bool registrationFailed = c.failures.front().first == "RegisterEffectInCollection";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RegisterEffectInCollection com.Quorva.aax.QuorvaTrelix"),
              registrationFailed ? 1 : 0);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "SetCollectionMaker Quorva");
    EXPECT_EQ(calls.back(), "SetCollectionVersion 0x00010000");
  }
}

// An algorithm call that fails is raised through the description to the registration, which traces
// it and answers with its result; the description ends there.
TEST_F(AaxRegistrationTest, AFailingAlgorithmCallEndsTheRegistrationWithItsResult) {
  mHost.Log().failures["AddAudioIn"] = AAX_ERROR_INVALID_ARGUMENT;
  EXPECT_EQ(Register(), AAX_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(mDefinition, nullptr);
  const std::vector<std::string> expected = {"NewEffectDescriptor",
                                             "AddEffectName QuorvaTrelix",
                                             "AddCollectionName QuorvaTrelix",
                                             "AddEffectCategory 0x00000000",
                                             "NewComponentDescriptor",
                                             "AddAudioIn",
                                             "Trace AAXRegisterPlugin exception caught: AAX call failed"};
  EXPECT_EQ(Calls(), expected);
}

TEST_F(AaxRegistrationTest, WithoutADescriptorNothingIsDescribed) {
  mHost.GiveNoDescriptor();
  EXPECT_EQ(Register(), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(Calls(), std::vector<std::string>{"NewEffectDescriptor"});
  EXPECT_EQ(mDefinition, nullptr);
}

TEST_F(AaxRegistrationTest, TheOtherEntryPointsOfferNothingBeyondTheRegistration) {
  EXPECT_NE(mLibrary.registerPlugin(nullptr, &mDefinition), AAX_SUCCESS);
  void* object = &mHost;
  EXPECT_EQ(mLibrary.registerComponent(&mHost, 0, &object), AAX_SUCCESS);
  EXPECT_EQ(object, nullptr);
  object = &mHost;
  EXPECT_NE(mLibrary.getClassFactory(&mHost, nullptr, nullptr, &object), AAX_SUCCESS);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(mLibrary.startup(&mHost), AAX_SUCCESS);
  EXPECT_EQ(mLibrary.shutdown(&mHost), AAX_SUCCESS);
  std::uint64_t version = 0;
  EXPECT_EQ(mLibrary.getSdkVersion(&version), AAX_SUCCESS);
  EXPECT_EQ(version, kAcfSdkVersion);
  EXPECT_EQ(mLibrary.getSdkVersion(nullptr), AAX_ERROR_NULL_ARGUMENT);
}

// An instance released while a task of the editor thread still holds it ends with that task: a host
// asks again until the library says it may unload.
TEST_F(AaxRegistrationTest, TheLibraryCanUnloadOnlyWhileNoObjectOfItLives) {
  const auto canUnloadSoon = [this] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    AAX_Result result = mLibrary.canUnloadNow(&mHost);
    while (result != AAX_SUCCESS && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      result = mLibrary.canUnloadNow(&mHost);
    }
    return result;
  };
  ASSERT_EQ(Register(), AAX_SUCCESS);
  EXPECT_EQ(canUnloadSoon(), AAX_SUCCESS);
  auto* effect = static_cast<AAX_IEffectParameters*>(mHost.CreateProcs().at(0)());
  auto* editor = static_cast<AAX_IEffectGUI*>(mHost.CreateProcs().at(1)());
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->Initialize(effect), AAX_SUCCESS);
  effect->Release();  // the editor still holds it
  EXPECT_EQ(mLibrary.canUnloadNow(&mHost), kAcfObjectsAlive);
  editor->Release();
  EXPECT_EQ(canUnloadSoon(), AAX_SUCCESS);
}

}  // namespace
}  // namespace qt::aax::test
