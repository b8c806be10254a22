#include "tests/support/AllocationCounter.h"
#include "tests/vst3/Vst3BundleFixture.h"
#include "tools/host/HostApplication.h"
#include "tools/host/MemoryStream.h"

#include <pluginterfaces/gui/iplugview.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qt::host {
namespace {

using namespace Steinberg;

// The bundle's own operator new binds to this program's counting one, so everything the plug-in
// does inside process is counted, the wrapper's queue handling and conversions included.
TEST_F(Vst3BundleTest, ProcessAllocatesNothingOnceConfigured) {
  for (int32 sampleSize : {Vst::kSample64, Vst::kSample32}) {
    auto instance = NewInstance();
    ASSERT_TRUE(instance->Prepare(44100.0, kMaxBlock, 2, sampleSize));
    Planar in64(2, kMaxBlock, 0.7);
    Planar out64(2, kMaxBlock);
    test::PlanarAudio<float> in32(2, kMaxBlock, 0.7);
    test::PlanarAudio<float> out32(2, kMaxBlock);
    auto process = [&](int frames, ParameterChanges* changes) {
      const tresult result = sampleSize == Vst::kSample64
                                 ? instance->Process(in64.Pointers(), out64.Pointers(), frames, changes, nullptr)
                                 : instance->Process(in32.Pointers(), out32.Pointers(), frames, changes, nullptr);
      ASSERT_EQ(result, kResultOk);
    };

    for (int mode = 0; mode <= 4; ++mode) {
      SCOPED_TRACE(testing::Message() << "sample size " << sampleSize << ", mode " << mode);
      // The block that picks up a new mode reconfigures, which is the one place buffers are sized.
      ParameterChanges modeChange;
      modeChange.Add(kOversampling, 0, mode / 4.0);
      process(kMaxBlock, &modeChange);

      // Queues are built before counting: their storage is the host's.
      ParameterChanges automation;
      automation.Add(kInput, 0, 0.6);
      automation.Add(kPositiveCeiling, 5, 0.8);
      automation.Add(kDelta, 9, 1.0);
      ParameterChanges bypassOn;
      bypassOn.Add(kHostBypass, 0, 1.0);
      ParameterChanges bypassOff;
      bypassOff.Add(kHostBypass, 0, 0.0);

      const long allocations = test::AllocationsDuring([&] {
        process(kMaxBlock, &automation);
        for (int frames : {1, 17, 64, kMaxBlock - 1}) process(frames, nullptr);
        process(64, &bypassOn);
        process(64, &bypassOff);
        process(0, &automation);
      });
      EXPECT_EQ(allocations, 0);
    }

    // The counter does see the plug-in's own allocations: restoring a state builds JSON.
    MemoryStream state(instance->SaveState());
    EXPECT_GT(test::AllocationsDuring([&] { instance->Component()->setState(&state); }), 0);
  }
}

// With no memory to be had, every method that does work fails or does without: no exception
// reaches the host, and a state that cannot be read changes nothing.
TEST_F(Vst3BundleTest, NoExceptionLeavesAMethod) {
  auto instance = NewPreparedInstance(2);
  Vst::IEditController& controller = *instance->Controller();
  controller.setParamNormalized(kInput, 0.8);
  MemoryStream saved(instance->SaveState());
  controller.setParamNormalized(kInput, 0.3);
  MemoryStream written;
  PClassInfo info;
  ASSERT_EQ(Module().Factory()->getClassInfo(0, &info), kResultOk);
  FUnknown* created = nullptr;
  ASSERT_EQ(Module().Factory()->createInstance(info.cid, FUnknown::iid, reinterpret_cast<void**>(&created)),
            kResultOk);
  Vst::IComponent* fresh = nullptr;
  ASSERT_EQ(created->queryInterface(Vst::IComponent::iid, reinterpret_cast<void**>(&fresh)), kResultOk);
  created->release();
  HostApplication host;
  Vst::String128 text{};
  Vst::TChar typed[] = {'-', '3', 0};
  Vst::ParamValue normalized = 0;
  void* object = nullptr;
  Planar in(2, kMaxBlock, 0.7);
  Planar out(2, kMaxBlock);

  const std::vector<std::pair<std::string, std::function<tresult()>>> methods = {
      {"setState", [&] { return instance->Component()->setState(&saved); }},
      {"getState", [&] { return instance->Component()->getState(&written); }},
      {"setComponentState", [&] { return controller.setComponentState(&saved); }},
      {"initialize", [&] { return fresh->initialize(&host); }},
      {"createInstance", [&] { return Module().Factory()->createInstance(info.cid, FUnknown::iid, &object); }},
      {"getParamStringByValue", [&] { return controller.getParamStringByValue(kInput, 0.5, text); }},
      {"getParamValueByString", [&] { return controller.getParamValueByString(kInput, typed, normalized); }},
      {"setParamNormalized", [&] { return controller.setParamNormalized(kOversampling, 1.0); }},
      {"createView", [&] { return controller.createView(Vst::ViewType::kEditor) == nullptr ? kResultFalse : kResultOk; }},
      {"process", [&] { return instance->Process(in.Pointers(), out.Pointers(), kMaxBlock, nullptr, nullptr); }},
      {"setActive", [&] { return instance->Component()->setActive(false); }},
  };
  for (const auto& [name, call] : methods) {
    SCOPED_TRACE(name);
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    tresult result = kResultOk;
    EXPECT_NO_THROW(test::WithAllocationsFailing([&] { result = call(); }));
    if (name == "setState" || name == "getState" || name == "createInstance") {
      EXPECT_NE(result, kResultOk);
    }
  }
  EXPECT_EQ(object, nullptr);
  EXPECT_DOUBLE_EQ(controller.getParamNormalized(kInput), 0.3);  // no state was applied
  fresh->terminate();
  fresh->release();
}

// An announced maximum block whose memory cannot be had is refused, with nothing thrown, and
// processing goes on at the size prepared before without allocating. With the memory, the largest
// announcement is taken: processing is prepared for at most 4096 frames and runs longer blocks in
// segments.
TEST_F(Vst3BundleTest, SetupWithoutMemoryIsRefusedAndProcessingGoesOn) {
  constexpr int kLongBlock = 3 * 4096 + 5;
  auto instance = NewPreparedInstance(2);
  Planar in(2, kLongBlock, 0.7);
  Planar out(2, kLongBlock);
  const auto process = [&](int frames) {
    return test::AllocationsDuring(
        [&] { EXPECT_EQ(instance->Process(in.Pointers(), out.Pointers(), frames, nullptr, nullptr), kResultOk); });
  };
  process(kMaxBlock);

  instance->Stop();
  Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 1 << 20, 48000.0};
  tresult result = kResultOk;
  test::WithAllocationsFailing([&] { result = instance->Processor()->setupProcessing(setup); });
  EXPECT_EQ(result, kResultFalse);
  instance->Component()->setActive(true);
  instance->Processor()->setProcessing(true);
  EXPECT_EQ(process(kMaxBlock), 0);

  ASSERT_TRUE(instance->Prepare(48000.0, 1 << 20, 2, Vst::kSample64));
  EXPECT_EQ(process(kLongBlock), 0);
}

}  // namespace
}  // namespace qt::host
