#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

using namespace vst2;

// The library's own operator new binds to this program's counting one, so everything the plug-in
// does inside process is counted, the wrapper's conversions included.
TEST_F(Vst2LibraryTest, ProcessAllocatesNothingOnceConfigured) {
  for (const bool doublePrecision : {true, false}) {
    auto instance = NewPreparedInstance(2, 44100.0);
    Planar in64(2, kMaxBlock, 0.7);
    Planar out64(2, kMaxBlock);
    test::PlanarAudio<float> in32(2, kMaxBlock, 0.7);
    test::PlanarAudio<float> out32(2, kMaxBlock);
    auto process = [&](int frames) {
      if (doublePrecision) {
        instance->Process(in64.Pointers(), out64.Pointers(), frames);
      } else {
        instance->Process(in32.Pointers(), out32.Pointers(), frames);
      }
    };

    for (int mode = 0; mode <= 4; ++mode) {
      SCOPED_TRACE(testing::Message() << (doublePrecision ? "double" : "float") << ", mode " << mode);
      instance->SetParameter(kOversampling, static_cast<float>(mode) / 4.0f);
      const long allocations = test::AllocationsDuring([&] {
        // The block that picks up the new mode reconfigures in memory the reset prepared.
        for (int frames : {kMaxBlock, 1, 17, 64, kMaxBlock - 1}) process(frames);
        instance->Dispatch(kOpSetBypass, 0, 1);
        process(64);
        instance->Dispatch(kOpSetBypass, 0, 0);
        process(64);
        process(0);
      });
      EXPECT_EQ(allocations, 0);
    }
  }
}

// The setters a host may call on its audio thread allocate nothing either: a value, and the link
// follower it moves with its report to the host and its copy queued for the page.
TEST_F(Vst2LibraryTest, HostValuesAllocateNothing) {
  auto instance = NewPreparedInstance(2);
  const auto setValues = [&](float value) {
    instance->SetParameter(kPositiveCeiling, value);
    instance->SetParameter(kInput, value);
    instance->SetParameter(kDelta, value);
  };
  setValues(0.2f);
  instance->ClearHostCalls();  // the recording host keeps its storage for the same reports again
  EXPECT_EQ(test::AllocationsDuring([&] { setValues(0.3f); }), 0);
  EXPECT_EQ(instance->HostCalls(kHostAutomate).size(), 2u);  // the two followers were reported
}

// A host that processes without ever announcing a block size finds everything prepared for the
// default one: the first block, which configures the oversampling, allocates nothing.
TEST_F(Vst2LibraryTest, ProcessingBeforeAnyBlockSizeAllocatesNothing) {
  auto instance = NewOpenInstance();
  Planar in(2, kMaxBlock, 0.7);
  Planar out(2, kMaxBlock);
  EXPECT_EQ(test::AllocationsDuring([&] {
              for (int block = 0; block < 3; ++block) instance->Process(in.Pointers(), out.Pointers(), kMaxBlock);
            }),
            0);
}

// A block size whose memory cannot be had, the largest a host can announce included: nothing leaves
// the dispatcher, and processing goes on at the size prepared before, allocating nothing, as an
// instance that was never asked does. Any announced size is prepared for at most 4096 frames.
TEST_F(Vst2LibraryTest, ABlockSizeWithoutMemoryKeepsTheSizeBefore) {
  auto instance = NewPreparedInstance(2);
  auto twin = NewPreparedInstance(2);
  constexpr int kLongBlock = 3 * 4096 + 5;
  Planar in(2, kLongBlock, 0.7);
  Planar out(2, kLongBlock);
  Planar twinOut(2, kLongBlock);
  const auto both = [&](int frames) {
    instance->Process(in.Pointers(), out.Pointers(), frames);
    twin->Process(in.Pointers(), twinOut.Pointers(), frames);
    EXPECT_EQ(out.samples, twinOut.samples);
  };
  both(kMaxBlock);
  for (const std::intptr_t size : {std::intptr_t{1024}, std::intptr_t{std::numeric_limits<int>::max()},
                                   std::numeric_limits<std::intptr_t>::max()}) {
    SCOPED_TRACE(size);
    EXPECT_NO_THROW(test::WithAllocationsFailing([&] { instance->Dispatch(kOpSetBlockSize, 0, size); }));
    EXPECT_EQ(test::AllocationsDuring([&] { instance->Process(in.Pointers(), out.Pointers(), kMaxBlock); }), 0);
    twin->Process(in.Pointers(), twinOut.Pointers(), kMaxBlock);
    EXPECT_EQ(out.samples, twinOut.samples);
  }

  // With the memory, the largest announcement prepares 4096 frames; longer blocks run in segments.
  instance->Dispatch(kOpSetBlockSize, 0, std::numeric_limits<int>::max());
  EXPECT_EQ(test::AllocationsDuring([&] { instance->Process(in.Pointers(), out.Pointers(), kLongBlock); }), 0);
}

// With no memory to be had, every entry the host calls fails or does without: no exception leaves
// through the C entry points, and a chunk that cannot be read changes nothing.
TEST_F(Vst2LibraryTest, NoExceptionLeavesAnEntryPoint) {
  auto instance = NewPreparedInstance(2);
  instance->SetParameter(kInput, 0.8f);
  std::vector<std::uint8_t> program = instance->GetChunk(true);
  std::vector<std::uint8_t> bank = instance->GetChunk(false);
  instance->SetParameter(kInput, 0.3f);
  char text[256] = "-3";
  void* chunk = nullptr;
  Planar in(2, kMaxBlock, 0.7);
  Planar out(2, kMaxBlock);
  const std::vector<std::pair<std::string, std::function<std::intptr_t()>>> entries = {
      {"program chunk", [&] { return instance->Dispatch(kOpSetChunk, 1, std::ssize(program), program.data()); }},
      {"bank chunk", [&] { return instance->Dispatch(kOpSetChunk, 0, std::ssize(bank), bank.data()); }},
      {"get bank", [&] { return instance->Dispatch(kOpGetChunk, 0, 0, &chunk); }},
      {"program", [&] { return instance->Dispatch(kOpSetProgram, 0, 1); }},
      {"program name", [&] { return instance->Dispatch(kOpSetProgramName, 0, 0, text); }},
      {"text to value", [&] { return instance->Dispatch(kOpString2Parameter, kInput, 0, text); }},
      {"value text", [&] { return instance->Dispatch(kOpGetParamDisplay, kInput, 0, text); }},
      {"sample rate", [&] { return instance->Dispatch(kOpSetSampleRate, 0, 0, nullptr, 96000.0f); }},
      {"block size", [&] { return instance->Dispatch(kOpSetBlockSize, 0, 2048); }},
      {"set parameter", [&] { instance->SetParameter(kOversampling, 1.0f); return std::intptr_t{1}; }},
      {"get parameter", [&] { return static_cast<std::intptr_t>(instance->GetParameter(kInput) * 100); }},
      {"process", [&] { instance->Process(in.Pointers(), out.Pointers(), kMaxBlock); return std::intptr_t{1}; }},
  };
  for (const auto& [name, call] : entries) {
    SCOPED_TRACE(name);
    std::intptr_t result = -1;
    EXPECT_NO_THROW(test::WithAllocationsFailing([&] { result = call(); }));
    if (name.ends_with("chunk")) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(instance->GetParameter(kInput), 0.3f);
    }
  }
  EXPECT_FALSE(instance->GetChunk(true).empty());  // the instance goes on
}

TEST_F(Vst2LibraryTest, AFailedConstructionHandsTheHostNoRecord) {
  auto first = NewInstance();  // creation's one-time set-up is done
  vst2::PluginRecord* record = reinterpret_cast<vst2::PluginRecord*>(1);
  test::WithAllocationsFailing([&] { record = Library().EntryPoint()(nullptr); });
  EXPECT_EQ(record, nullptr);
  auto next = NewInstance();  // the creation lock was released
  EXPECT_NE(next, nullptr);
}

}  // namespace
}  // namespace qt::host
