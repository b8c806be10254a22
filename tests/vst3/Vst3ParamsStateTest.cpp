/*
 * Builds fresh instances from the bundle fixture and drives them through the controller, processor
 * and component interfaces, checking what the controller then reports as normalised values. The
 * tests cover how parameters describe themselves, value texts in both decimal locales, and how
 * stepped parameters snap. State tests save from one instance and restore into another, comparing
 * every value up to the host's bypass. Damaged inputs come from shared support data; each gets a
 * trailing bypass word before it is fed to setState.
 */
#include "tests/vst3/Vst3BundleFixture.h"

#include "platform/vst3/Vst3Text.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "tests/support/BothDecimalLocales.h"
#include "tests/support/DamagedStates.h"
#include "tools/host/MemoryStream.h"

namespace qt::host {
namespace {

using namespace Steinberg;
using Vst::ParameterInfo;

TEST_F(Vst3BundleTest, ParametersDescribeThemselvesToTheHost) {
  auto instance = NewInstance();
  const std::vector<ParameterInfo> params = instance->Parameters();
  // Position in this list is used as the id below, so params[kHostBypass] and params[11] rely on
  // the list coming in id order.
  ASSERT_EQ(params.size(), 13u);

  std::set<Vst::ParamID> ids;
  int bypassCount = 0;
  for (const ParameterInfo& p : params) {
    SCOPED_TRACE(vst3::ToUtf8(p.title));
    ids.insert(p.id);
    EXPECT_FALSE(vst3::ToUtf8(p.title).empty());
    EXPECT_GE(p.defaultNormalizedValue, 0.0);
    EXPECT_LE(p.defaultNormalizedValue, 1.0);
    EXPECT_TRUE(p.flags & ParameterInfo::kCanAutomate);
    if (p.flags & ParameterInfo::kIsBypass) ++bypassCount;
  }
  // A set drops duplicate ids, so equal sizes mean every id is distinct.
  EXPECT_EQ(ids.size(), params.size());
  EXPECT_EQ(bypassCount, 1);
  EXPECT_EQ(vst3::ToUtf8(params[kHostBypass].title), "Host Bypass");
  EXPECT_TRUE(params[kHostBypass].flags & ParameterInfo::kIsBypass);

  // Gains are continuous, switches have two states, the oversampling list five.
  const int expectedSteps[13] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 4, 1};
  // A VST 3 step count is the number of states minus one: 0 is continuous, 1 is a two-state
  // switch, and 4 gives the oversampling list its five entries.
  for (size_t i = 0; i < params.size(); ++i) EXPECT_EQ(params[i].stepCount, expectedSteps[i]) << i;
  EXPECT_TRUE(params[11].flags & ParameterInfo::kIsList);
  EXPECT_EQ(vst3::ToUtf8(params[6].units), "dB");
  // With a -30..0 dB range, 0 dB sits at the top of the normalised range.
  EXPECT_DOUBLE_EQ(params[3].defaultNormalizedValue, 1.0);  // ceiling 0 dB in -30..0
  EXPECT_DOUBLE_EQ(params[11].defaultNormalizedValue, 1.0);  // "Auto"
}

// Texts both ways, once in the "C" locale and once in a locale with a decimal comma.
using Vst3ValueTextTest = test::BothDecimalLocales<Vst3BundleTest>;

TEST_P(Vst3ValueTextTest, ValueTextsRoundTrip) {
  auto instance = NewInstance();
  struct Case {
    Vst::ParamID id;
    double normalized;
    const char* text;
  };
  const Case cases[] = {
      {6, 0.3, "-6.0"},        {3, 0.5, "-15.0"}, {0, 0.0, "0.0"},          {2, 0.0, "off"},
      {9, 1.0, "on"},          {11, 0.0, "None"}, {11, 0.5, "Optimal (32x)"}, {11, 1.0, "Auto"},
      {6, 0.5 - 0.001, "0.0"}, {kHostBypass, 1.0, "on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(instance->ValueText(c.id, c.normalized), c.text);
    const auto back = instance->ValueFromText(c.id, c.text);
    ASSERT_TRUE(back.has_value());
    // Id 6 at 0.499 is -0.03 dB and shows as "0.0" at one decimal, which parses back to 0.5. So
    // for id 6 only the 0.3 case round-trips exactly.
    EXPECT_NEAR(*back, c.id == 6 && c.normalized != 0.3 ? 0.5 : c.normalized, 1e-12);
  }
  EXPECT_NEAR(*instance->ValueFromText(6, "2.5 dB"), (2.5 + 15.0) / 30.0, 1e-12);
  // A unit after the number is accepted ("2.5 dB"), but any other trailing text, an empty string,
  // "nan" or a hex form is refused.
  for (const char* refused : {"loud", "", "nan", "0x10", "5dB extra"}) {
    EXPECT_FALSE(instance->ValueFromText(6, refused).has_value()) << refused;
  }
}

// Runs the suite once per bool value, naming each run with LocaleName.
INSTANTIATE_TEST_SUITE_P(Locales, Vst3ValueTextTest, ::testing::Bool(), test::LocaleName);

// A stepped parameter's text, its plain value and the setting the processing stores all follow
// one rule, whatever normalised value the host sends: rounding to the nearest step.
TEST_F(Vst3BundleTest, SteppedParametersShowAndRunTheSameSetting) {
  auto instance = NewPreparedInstance(2);
  Vst::IEditController& controller = *instance->Controller();
  for (const Vst::ParamID id : {2u, 5u, 8u, 9u, 10u, 11u}) {
    // Id 11 has five entries and so four steps; the others are two-state switches with one step.
    const int steps = id == 11 ? 4 : 1;
    for (int k = 0; k < steps; ++k) {
      const double boundary = (k + 0.5) / steps;
      // Probes each rounding boundary from both sides and at the boundary itself. For id 11 with k
      // = 1 the boundary is 0.375: 0.325 gives plain 1 and 0.375 gives plain 2, so an exact half
      // rounds up.
      for (const double n : {boundary - 1e-9, boundary, boundary + 1e-9, (k + 0.7) / steps, (k + 0.3) / steps}) {
        SCOPED_TRACE(::testing::Message() << "id " << id << " at " << n);
        const double plain = controller.normalizedParamToPlain(id, n);
        EXPECT_EQ(plain, std::round(plain));
        EXPECT_EQ(plain, n < boundary ? k : k + 1);
        EXPECT_EQ(instance->ValueText(id, n), instance->ValueText(id, controller.plainParamToNormalized(id, plain)));

        ParameterChanges changes;
        changes.Add(id, 0, n);
        Planar block(2, 16);
        ASSERT_EQ(instance->Process(block.Pointers(), block.Pointers(), 16, &changes, nullptr), kResultOk);
        // After a block carries n, the controller holds the step's own normalised value, so
        // processing stored the same rounded setting the text showed.
        EXPECT_EQ(controller.getParamNormalized(id), controller.plainParamToNormalized(id, plain));
      }
    }
  }
}

TEST_F(Vst3BundleTest, StateRestoresIntoAFreshInstanceAndSavesIdentically) {
  auto source = NewPreparedInstance(2);
  ParameterChanges changes;
  const std::pair<Vst::ParamID, double> settings[] = {{0, 0.2}, {2, 0.0}, {3, 0.4}, {5, 0.0}, {4, 0.7},
                                                      {6, 0.6}, {8, 0.0}, {7, 0.25}, {9, 1.0}, {11, 0.25}};
  for (const auto& [id, value] : settings) changes.Add(id, 0, value);
  Planar block(2, 64);
  ASSERT_EQ(source->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr), kResultOk);
  // The bypass is set on the controller after the block, so the saved state must carry it apart
  // from the processed values.
  source->Controller()->setParamNormalized(kHostBypass, 1.0);
  const std::vector<std::uint8_t> saved = source->SaveState();
  ASSERT_GT(saved.size(), 8u);

  auto restored = NewInstance();
  ASSERT_TRUE(restored->RestoreState(saved));
  for (Vst::ParamID id = 0; id <= kHostBypass; ++id) {
    EXPECT_EQ(restored->Controller()->getParamNormalized(id), source->Controller()->getParamNormalized(id)) << id;
  }
  EXPECT_EQ(restored->Controller()->getParamNormalized(kHostBypass), 1.0);
  // Saving again must give the same bytes, not just equal values.
  EXPECT_EQ(restored->SaveState(), saved);
}

TEST_F(Vst3BundleTest, EmptyOrGarbageStateIsRefusedWithoutHarm) {
  auto instance = NewInstance();
  MemoryStream empty;
  // An empty stream is refused outright, unlike the garbage below, where only survival is
  // required.
  EXPECT_NE(instance->Component()->setState(&empty), kResultOk);

  // A fixed seed feeds the same garbage to every run.
  std::mt19937 random(7);
  for (size_t size : {1u, 3u, 4u, 9u, 100u, 5000u}) {
    std::vector<std::uint8_t> garbage(size);
    for (auto& byte : garbage) byte = static_cast<std::uint8_t>(random());
    MemoryStream stream(garbage);
    instance->Component()->setState(&stream);  // whatever it makes of it, it must not crash
  }
  // Still a working instance that saves a readable state.
  auto fresh = NewInstance();
  // The garbage must leave the instance able to save something a fresh instance accepts.
  EXPECT_TRUE(fresh->RestoreState(instance->SaveState()));
}

class Vst3StateRestoreTest : public Vst3BundleTest {
 protected:
  // A state away from the defaults, with the host's bypass on: the state text and the bypass word.
  static std::vector<std::uint8_t> MovedState() {
    // Moves several parameters in one block, then turns the host's bypass on from the controller,
    // so the state differs from the defaults in both its text and its bypass word.
    auto source = NewPreparedInstance(2);
    ParameterChanges changes;
    for (const auto& [id, value] : {std::pair<Vst::ParamID, double>{2, 0.0}, {5, 0.0}, {0, 0.2}, {4, 0.7}, {6, 0.6},
                                    {9, 1.0}, {11, 0.25}}) {
      changes.Add(id, 0, value);
    }
    Planar block(2, 64);
    EXPECT_EQ(source->Process(block.Pointers(), block.Pointers(), 64, &changes, nullptr), kResultOk);
    source->Controller()->setParamNormalized(kHostBypass, 1.0);
    return source->SaveState();
  }

  static std::vector<double> AllNormalized(PluginInstance& instance) {
    std::vector<double> values;
    // Ids run from 0 to kHostBypass, so each value's index in the vector is its id.
    for (Vst::ParamID id = 0; id <= kHostBypass; ++id) values.push_back(instance.Controller()->getParamNormalized(id));
    return values;
  }
};

// A damaged or foreign state is refused whole: kResultFalse, and every value and the host's bypass
// as they were. The plain form (twelve doubles, then the bypass word) restores.
TEST_F(Vst3StateRestoreTest, DamagedStatesAreRefusedWholeAndThePlainFormRestores) {
  const std::vector<std::uint8_t> moved = MovedState();
  auto instance = NewInstance();
  const auto frame = [](const test::Bytes& state) {
    // Four zero bytes are appended as the bypass word, which is why a restoring input ends with
    // the bypass off.
    return test::WithStateAt(state, state.size(), test::Bytes(4, 0));  // then host bypass off
  };
  for (const test::StateInput& input : test::DamagedStateInputs(moved, frame)) {
    SCOPED_TRACE(input.label);
    // Restoring the moved state first makes before the same for every input, whatever the previous
    // input did.
    ASSERT_TRUE(instance->RestoreState(moved));
    const std::vector<double> before = AllNormalized(*instance);
    MemoryStream stream(input.bytes);
    const tresult result = instance->Component()->setState(&stream);
    const std::vector<double> after = AllNormalized(*instance);
    if (!input.restores) {
      EXPECT_EQ(result, kResultFalse);
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(result, kResultOk);
    // The twelve processing values are compared with a tolerance; the bypass is checked exactly.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(after[i], test::kPlainFormNormalized[i], 1e-12) << i;
    EXPECT_EQ(after[kHostBypass], 0.0);
  }
}

// The bypass word after the state text: a state saved without it restores its values and leaves
// the host's bypass as it was; a word cut short refuses the whole.
TEST_F(Vst3StateRestoreTest, StateWithoutItsBypassWordRestoresAndKeepsTheHostBypass) {
  const std::vector<std::uint8_t> moved = MovedState();
  // The last four bytes of a saved state are the bypass word; dropping them leaves only the state
  // text.
  const std::vector<std::uint8_t> text(moved.begin(), moved.end() - 4);
  auto source = NewInstance();
  ASSERT_TRUE(source->RestoreState(moved));
  const std::vector<double> movedValues = AllNormalized(*source);

  auto instance = NewInstance();  // every value at its default, host bypass off
  const std::vector<double> defaults = AllNormalized(*instance);
  MemoryStream stream(text);
  EXPECT_EQ(instance->Component()->setState(&stream), kResultOk);
  std::vector<double> expected = movedValues;
  // The bypass stays off as the fresh instance had it, not on as the source saved it.
  expected[kHostBypass] = 0.0;
  EXPECT_EQ(AllNormalized(*instance), expected);
  // Every byte of the text is consumed, with nothing read past its end.
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(text.size()));

  auto partial = NewInstance();
  for (std::size_t extra : {1u, 2u, 3u}) {
    // One to three bytes of the four-byte word are kept, so the word is cut short.
    MemoryStream cut(std::vector<std::uint8_t>(moved.begin(), moved.end() - 4 + static_cast<long>(extra)));
    EXPECT_EQ(partial->Component()->setState(&cut), kResultFalse) << extra;
    // The same instance takes each cut state, so every refusal also leaves the defaults untouched.
    EXPECT_EQ(AllNormalized(*partial), defaults) << extra;
  }
}

TEST_F(Vst3BundleTest, InitialiseTerminateAndStateTransitions) {
  auto instance = NewInstance();
  Vst::IComponent* component = instance->Component();
  // The fixture's instance is terminated and initialised again with a new host application before
  // use.
  EXPECT_EQ(component->terminate(), kResultOk);
  HostApplication host;
  EXPECT_EQ(component->initialize(&host), kResultOk);

  // Both orders hosts use around processing.
  ASSERT_TRUE(instance->Prepare(44100.0, 256, 2, Vst::kSample64));
  Planar block(2, 256, 0.5);
  EXPECT_EQ(instance->Process(block.Pointers(), block.Pointers(), 256, nullptr, nullptr), kResultOk);
  // Deactivation comes before processing stops and activation before it restarts, and a block must
  // still succeed afterwards.
  EXPECT_EQ(component->setActive(false), kResultOk);
  instance->Processor()->setProcessing(false);
  EXPECT_EQ(component->setActive(true), kResultOk);
  instance->Processor()->setProcessing(true);
  EXPECT_EQ(instance->Process(block.Pointers(), block.Pointers(), 256, nullptr, nullptr), kResultOk);
}

}  // namespace
}  // namespace qt::host
