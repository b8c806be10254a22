/*
 * Tests the plug-in base class through LoggingPlugin: configuration, channel parsing, sample rate
 * and block size, parameter notices, state and bank chunks, presets, values for the editor page,
 * latency and tail reports, host id and the idle timer on an EditorLoop. The plug-in logs every
 * ApplyParamChange and SendLinkedParamToEditor call with its source, the value held and how many
 * host changes were recorded at that moment, so a test can check both what happened and in what
 * order. Its state is one double per parameter, read back through the base class's
 * ReadParamValuesFromChunk. RecordedEditor opens a page whose received scripts the tests read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/framework/EditorLoop.h"
#include "platform/framework/HostLookup.h"
#include "platform/framework/IPlugInProcess.h"
#include "tests/support/RecordedEditor.h"

namespace qt {
namespace {

// A plug-in of three parameters (a gain, a switch, a list) whose state is the plain form, and which
// logs every notice the framework gives it.
class LoggingPlugin : public IPlugInProcess {
 public:
  // Defaults are gain 0, switch on and list entry 1; the tests that refuse input check that the
  // values stay {0, 1, 1}.
  explicit LoggingPlugin(const InstanceInfo& info) : IPlugInProcess(info, MakeConfig()) {
    DefineGainParam(ParamAt(0), "Gain", 0.0, -15.0, 15.0, 0.1, 0, "");
    DefineBoolParam(ParamAt(1), "Switch", true, "", 0, "", "off", "on");
    DefineEnumParam(ParamAt(2), "List", 1, {"a", "b", "c"}, 0, "");
  }

  // The width bounds are given in reverse, 800 above 200, and construction puts them in order, as
  // the first test checks.
  static PluginConfig MakeConfig() {
    PluginConfig config;
    config.paramCount = 3;
    config.presetCount = 2;
    config.channelIo = "1-1 2-2";
    config.minEditorWidth = 800;
    config.maxEditorWidth = 200;
    config.minEditorHeight = 100;
    config.maxEditorHeight = 300;
    config.latency = 7;
    return config;
  }

  // The recorded host-change count shows whether the host was told before the change was applied.
  void ApplyParamChange(int paramIdx, ParamChangeSource source, int sampleOffset) override {
    log.push_back("apply " + std::to_string(paramIdx) + " " + std::to_string(source) + " " +
                  std::to_string(sampleOffset) + " value " + std::to_string(ParamValue(ParamAt(paramIdx))) +
                  " host told " + std::to_string(HostParamChanges().size()));
  }
  void SendLinkedParamToEditor(int paramIdx, ParamChangeSource source) override {
    log.push_back("editor " + std::to_string(paramIdx) + " " + std::to_string(source));
  }
  // Writes 8 bytes per parameter, 24 for three, and returns false only if nothing was written.
  bool WriteStateChunk(StateChunk& chunk) override {
    for (int i = 0; i < NParams(); ++i) chunk.AppendDouble(ParamValue(ParamAt(i)));
    return chunk.Size() > 0;
  }
  // Reads are counted so preset tests can tell a parsed slot from one filled with the current
  // state; mutable because this override is const.
  std::optional<StateValues> ParseStateChunk(const StateChunk& chunk, int startPos) const override {
    ++stateReads;
    return ReadParamValuesFromChunk(chunk, startPos);
  }
  void ProcessBlock(double**, double**, int) override {}
  // Each idle tick of the editor timer lands here, which is what the timer test counts.
  void SendMetersAndCurve() override { ++idleTicks; }

  std::vector<double> Values() const {
    return {ParamValue(ParamAt(0)), ParamValue(ParamAt(1)), ParamValue(ParamAt(2))};
  }

  std::vector<std::string> log;
  mutable int stateReads = 0;
  int idleTicks = 0;
};

class PluginBaseTest : public ::testing::Test {
 protected:
  EditorLoop mLoop;
  // The instance holds a pointer to mLoop, which is declared first so it is built before the
  // plug-in and destroyed after it.
  LoggingPlugin mPlugin{InstanceInfo{&mLoop}};
};

TEST_F(PluginBaseTest, ConstructionCopiesAndOrdersTheConfiguration) {
  const PluginConfig& config = mPlugin.Config();
  EXPECT_EQ(config.minEditorWidth, 200);
  EXPECT_EQ(config.maxEditorWidth, 800);
  EXPECT_EQ(config.minEditorHeight, 100);
  EXPECT_EQ(config.maxEditorHeight, 300);
  // Each space-separated in-out pair becomes one configuration, and MaxInputs is the largest input
  // count among them.
  EXPECT_EQ(mPlugin.ChannelIoConfigs(), (std::vector<ChannelIoConfig>{{1, 1}, {2, 2}}));
  EXPECT_EQ(mPlugin.MaxInputs(), 2);
  EXPECT_EQ(mPlugin.Latency(), 7);
  ASSERT_EQ(mPlugin.NPresets(), 2);
  // Slots start unfilled under the lowercase name empty; FillFactoryPresets later names the slots
  // it fills Empty.
  EXPECT_EQ(mPlugin.PresetAt(0).name, "empty");
  EXPECT_FALSE(mPlugin.PresetAt(0).filled);
}

TEST(ChannelIoTest, ParsesPairsAndSkipsMalformedOnes) {
  EXPECT_EQ(ParseChannelIo("1-1 2-2"), (std::vector<ChannelIoConfig>{{1, 1}, {2, 2}}));
  // Trace: 0-2 is kept, the extra space is skipped, x-1, 3- and -4 are dropped as malformed, and
  // 2-6 is kept.
  EXPECT_EQ(ParseChannelIo("0-2  x-1 3- -4 2-6"), (std::vector<ChannelIoConfig>{{0, 2}, {2, 6}}));
  EXPECT_TRUE(ParseChannelIo("").empty());
}

TEST_F(PluginBaseTest, ConnectedInputsAreClampedToTheChannelConfigurations) {
  // A negative count gives 0, and a count above the largest input count, 2, gives 2.
  for (const auto& [given, counted] : {std::pair{-1, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{5, 2}}) {
    mPlugin.SetConnectedInputs(given);
    EXPECT_EQ(mPlugin.CountConnectedInputs(), counted) << given;
  }
}

TEST_F(PluginBaseTest, SampleRateAndBlockSizeStayUsable) {
  // A block size of 0 becomes 1, and a negative sample rate leaves the earlier 48000 in place.
  mPlugin.Reset(48000.0, 0);
  EXPECT_EQ(mPlugin.BlockSize(), 1);
  mPlugin.Reset(-1.0, 256);
  EXPECT_EQ(mPlugin.SampleRate(), 48000.0);
  EXPECT_EQ(mPlugin.BlockSize(), 256);
}

TEST_F(PluginBaseTest, AnnounceAllParamsAppliesThenSendsEachIndexInOrder) {
  // Each index is applied before its editor notice, all with source 0 and offset -1, and the host
  // is told nothing.
  mPlugin.AnnounceAllParams(kSourceAnnouncement);
  EXPECT_EQ(mPlugin.log, (std::vector<std::string>{
                             "apply 0 0 -1 value 0.000000 host told 0", "editor 0 0",
                             "apply 1 0 -1 value 1.000000 host told 0", "editor 1 0",
                             "apply 2 0 -1 value 1.000000 host told 0", "editor 2 0"}));
}

TEST_F(PluginBaseTest, NormalizedSetterStoresTellsTheHostThenApplies) {
  // Normalized 0.75 on -15..15 gives -15 + 0.75 * 30 = 7.5; the list's 0.8 * 2 = 1.6 rounds to 2.
  // Both log source 3, and the host count rises before each apply.
  mPlugin.SetParamFromNormalized(0, 0.75);
  mPlugin.SetParamFromNormalized(2, 0.8);  // 1.6, rounded to the step of the list
  mPlugin.SetParamFromNormalized(3, 0.5);  // no such parameter
  EXPECT_EQ(mPlugin.log, (std::vector<std::string>{"apply 0 3 -1 value 7.500000 host told 1",
                                                   "apply 2 3 -1 value 2.000000 host told 2"}));
  const auto told = mPlugin.HostParamChanges();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].paramIdx, 2);
  EXPECT_EQ(told[1].normalized, 0.8);  // the host hears the value as given
}

TEST_F(PluginBaseTest, PlainFormIsRestoredOnlyWhenEveryDoubleIsThereAndInRange) {
  // A leading int32 takes 4 bytes, so the doubles start at position 4.
  const auto plain = [](std::vector<double> values) {
    StateChunk chunk;
    chunk.AppendInt32(0x12345678);  // bytes before the start position
    for (double value : values) chunk.AppendDouble(value);
    return chunk;
  };
  struct Case {
    const char* label;
    StateChunk chunk;
    int startPos;
  };
  // Each case fails the whole read: no value is stored and nothing is announced, even for doubles
  // that come before the bad one.
  const Case refused[] = {
      {"a gain out of range", plain({-20.0, 0.0, 2.0}), 4},
      {"a switch between its states", plain({1.0, 0.4, 2.0}), 4},
      {"a list between its entries", plain({1.0, 0.0, 1.6}), 4},
      {"not a number", plain({std::nan(""), 0.0, 2.0}), 4},
      {"one double short", plain({1.0, 0.0}), 4},
      {"the last double cut", [&] { StateChunk c = plain({1.0, 0.0, 2.0}); c.Resize(c.Size() - 1); return c; }(), 4},
      {"a negative start", plain({1.0, 0.0, 2.0}), -1},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(mPlugin.ReadParamValuesFromChunk(c.chunk, c.startPos));
    EXPECT_EQ(mPlugin.ReadStateChunk(c.chunk, c.startPos), -1);
    EXPECT_EQ(mPlugin.Values(), (std::vector<double>{0.0, 1.0, 1.0}));
    EXPECT_TRUE(mPlugin.log.empty());  // nothing applied either
  }

  // Bytes after the doubles are left for the caller; a gain need not lie on its display step.
  StateChunk chunk = plain({-15.0, 0.0, 2.0});
  chunk.AppendInt32(7);
  // The read returns the position past the doubles, 4 + 3 * 8 = 28, leaving the trailing int32
  // unread.
  EXPECT_EQ(mPlugin.ReadStateChunk(chunk, 4), 28);
  EXPECT_EQ(mPlugin.Values(), (std::vector<double>{-15.0, 0.0, 2.0}));
  // Every parameter is announced with the restore source afterwards.
  ASSERT_EQ(mPlugin.log.size(), 6u);
  EXPECT_EQ(mPlugin.log[0].substr(0, 10), "apply 0 2 ");
  // 2.55 is kept although it lies between 0.1 steps.
  EXPECT_EQ(mPlugin.ReadStateChunk(plain({2.55, 1.0, 0.0}), 4), 28);
  EXPECT_EQ(mPlugin.Values(), (std::vector<double>{2.55, 1.0, 0.0}));
}

TEST_F(PluginBaseTest, FactoryPresetsFillUnfilledSlotsWithTheCurrentState) {
  // A null name gives Empty, and only the first slot is filled, with the current 24-byte state.
  mPlugin.FillFactoryPresets(nullptr, 1);
  EXPECT_EQ(mPlugin.PresetAt(0).name, "Empty");
  EXPECT_TRUE(mPlugin.PresetAt(0).filled);
  EXPECT_EQ(mPlugin.PresetAt(0).state.Size(), 24);
  EXPECT_FALSE(mPlugin.PresetAt(1).filled);

  StoreParamValue(mPlugin.ParamAt(0), 5.0);
  // The one slot still unfilled takes the state at this moment, with the gain at 5.0.
  mPlugin.EnsureFactoryPresets();
  EXPECT_EQ(mPlugin.PresetAt(1).name, "Empty");
  double stored = 0.0;
  ASSERT_TRUE(mPlugin.PresetAt(1).state.ReadDouble(0, stored));
  EXPECT_EQ(stored, 5.0);
  ASSERT_TRUE(mPlugin.PresetAt(0).state.ReadDouble(0, stored));
  EXPECT_EQ(stored, 0.0);  // a filled slot is left alone
}

TEST_F(PluginBaseTest, RestorePresetByNameReadsTheFirstSlotOfThatName) {
  mPlugin.FillFactoryPresets("Loud", 1);
  StoreParamValue(mPlugin.ParamAt(0), 9.0);
  RecordingWebView& page = test::OpenRecordedEditor(mPlugin);

  // An empty name and a wrong-case name find no slot, so nothing is parsed and no script reaches
  // the page.
  EXPECT_FALSE(mPlugin.RestorePresetByName(""));
  EXPECT_FALSE(mPlugin.RestorePresetByName("loud"));
  EXPECT_EQ(mPlugin.stateReads, 0);
  EXPECT_TRUE(test::Scripts(page).empty());

  EXPECT_TRUE(mPlugin.RestorePresetByName("Loud"));
  EXPECT_EQ(mPlugin.stateReads, 1);
  EXPECT_EQ(mPlugin.Values(), (std::vector<double>{0.0, 1.0, 1.0}));
  EXPECT_EQ(mPlugin.CurrentPresetIdx(), 0);
  // After the restore each parameter goes to the page normalized: gain 0 on -15..15 is 0.5, and
  // list entry 1 of 0..2 is 0.5.
  EXPECT_EQ(test::Scripts(page),
            (std::vector<std::string>{"SPVFD(0, 0.500000)", "SPVFD(1, 1.000000)", "SPVFD(2, 0.500000)"}));

  // An unfilled slot takes the current state instead of being read.
  StoreParamValue(mPlugin.ParamAt(0), -3.0);
  // Slot 1 is still named empty and unfilled, so restoring it fills it from the current state
  // instead of parsing it: stateReads stays 1 and the gain keeps -3.
  EXPECT_TRUE(mPlugin.RestorePresetByName("empty"));
  EXPECT_EQ(mPlugin.stateReads, 1);
  EXPECT_TRUE(mPlugin.PresetAt(1).filled);
  EXPECT_EQ(mPlugin.CurrentPresetIdx(), 1);
  EXPECT_EQ(ParamValue(mPlugin.ParamAt(0)), -3.0);
}

TEST_F(PluginBaseTest, PresetSlotsAreRestoredByIndexAndTakeTheCurrentStateAndAName) {
  mPlugin.FillFactoryPresets("Loud", 2);
  StoreParamValue(mPlugin.ParamAt(0), 9.0);
  // Indices outside the two slots are refused before any read.
  EXPECT_FALSE(mPlugin.RestorePreset(2));
  EXPECT_FALSE(mPlugin.RestorePreset(-1));
  EXPECT_EQ(mPlugin.stateReads, 0);

  mPlugin.StoreStateInCurrentPreset();  // slot 0 now holds 9
  // The stored name is cut to the given length of 6 characters.
  mPlugin.RenameCurrentPreset("Louder than the rest", 6);
  EXPECT_EQ(mPlugin.PresetAt(0).name, "Louder");
  EXPECT_TRUE(mPlugin.RestorePreset(1));
  EXPECT_EQ(mPlugin.Values(), (std::vector<double>{0.0, 1.0, 1.0}));
  EXPECT_TRUE(mPlugin.RestorePreset(0));
  EXPECT_EQ(mPlugin.Values(), (std::vector<double>{9.0, 1.0, 1.0}));
  EXPECT_EQ(mPlugin.CurrentPresetIdx(), 0);
}

// Each slot: its name (int32 byte count, bytes), an int32 filled flag, and a filled slot's state.
TEST_F(PluginBaseTest, BankChunkHoldsEverySlotAndRestoresThem) {
  StoreParamValue(mPlugin.ParamAt(0), -4.5);
  mPlugin.FillFactoryPresets("Soft", 1);
  StateChunk bank;
  bank.AppendInt32(77);  // bytes before the start position
  mPlugin.WriteBankChunk(bank);
  // Size trace: 4 leading bytes; slot 0 holds a 4-byte length, 4 bytes of Soft, a 4-byte flag and
  // 24 bytes of state; slot 1 holds a 4-byte length, 5 bytes of empty and a 4-byte flag with no
  // state.
  ASSERT_EQ(bank.Size(), 4 + (4 + 4 + 4 + 24) + (4 + 5 + 4));
  std::int32_t field = 0;
  ASSERT_TRUE(bank.ReadInt32(4, field));
  EXPECT_EQ(field, 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bank.Data()) + 8, 4), "Soft");
  ASSERT_TRUE(bank.ReadInt32(12, field));
  EXPECT_EQ(field, 1);
  // Slot 1 starts at 4 + 36 = 40, and its flag follows its 5 name bytes at 49.
  ASSERT_TRUE(bank.ReadInt32(40, field));
  EXPECT_EQ(field, 5);  // "empty", unfilled
  ASSERT_TRUE(bank.ReadInt32(49, field));
  EXPECT_EQ(field, 0);

  EditorLoop loop;
  LoggingPlugin other{InstanceInfo{&loop}};
  // The read returns its end position, here the full size, and the current slot's state is then
  // applied to the values.
  EXPECT_EQ(other.ReadBankChunk(bank, 4), bank.Size());
  EXPECT_EQ(other.PresetAt(0).name, "Soft");
  EXPECT_TRUE(other.PresetAt(0).filled);
  EXPECT_EQ(other.PresetAt(1).name, "empty");
  EXPECT_FALSE(other.PresetAt(1).filled);
  EXPECT_EQ(other.Values(), (std::vector<double>{-4.5, 1.0, 1.0}));  // the current slot, restored
}

TEST_F(PluginBaseTest, BankReaderRefusesWhatNoBankOfOursHoldsChangingNothing) {
  mPlugin.FillFactoryPresets(nullptr, 2);
  StateChunk bank;
  {
    EditorLoop loop;
    LoggingPlugin source{InstanceInfo{&loop}};
    StoreParamValue(source.ParamAt(0), -4.5);
    source.FillFactoryPresets("Soft", 2);
    source.WriteBankChunk(bank);
  }
  StateChunk before;
  mPlugin.WriteBankChunk(before);
  // Cut anywhere, it ends early and changes no slot and no value; it never reads past its end.
  for (int size = 0; size < bank.Size(); ++size) {
    StateChunk cut = bank;
    cut.Resize(size);
    EXPECT_EQ(mPlugin.ReadBankChunk(cut, 0), -1) << size;
    StateChunk after;
    mPlugin.WriteBankChunk(after);
    ASSERT_EQ(std::vector<std::uint8_t>(after.Data(), after.Data() + after.Size()),
              std::vector<std::uint8_t>(before.Data(), before.Data() + before.Size())) << size;
    EXPECT_EQ(mPlugin.Values(), (std::vector<double>{0.0, 1.0, 1.0})) << size;
    EXPECT_TRUE(mPlugin.log.empty()) << size;
  }
  struct Case {
    std::int32_t nameBytes;
    std::int32_t filled;
  };
  // A negative or huge name length, or a filled flag other than 0 or 1, is refused even with 64
  // bytes present.
  for (const Case c : {Case{-1, 0}, Case{1 << 30, 0}, Case{0, 7}, Case{0, -1}}) {
    StateChunk odd;
    odd.AppendInt32(c.nameBytes);
    odd.AppendInt32(c.filled);
    odd.Resize(64);
    EXPECT_EQ(mPlugin.ReadBankChunk(odd, 0), -1) << c.nameBytes << " " << c.filled;
  }
  // A negative start is refused, while the same bank read from 0 succeeds in full.
  EXPECT_EQ(mPlugin.ReadBankChunk(bank, -3), -1);
  EXPECT_EQ(mPlugin.ReadBankChunk(bank, 0), bank.Size());
}

TEST_F(PluginBaseTest, ValuesQueuedForThePageGoOutOnceAtTheNextTick) {
  RecordingWebView& page = test::OpenRecordedEditor(mPlugin);
  // Two queued notices for index 0 give one script, and index 3 is dropped.
  mPlugin.QueueParamValueForEditor(0);
  mPlugin.QueueParamValueForEditor(0);
  mPlugin.QueueParamValueForEditor(3);  // no such parameter
  StoreParamValue(mPlugin.ParamAt(0), 7.5);  // the value the parameter holds at the tick is sent
  EXPECT_TRUE(test::Scripts(page).empty());
  // Two idle periods send the value held at the tick once, 7.5 normalized to 0.75.
  mLoop.AdvanceBy(IPlugAPIBase::kIdlePeriod);
  mLoop.AdvanceBy(IPlugAPIBase::kIdlePeriod);
  EXPECT_EQ(test::Scripts(page), (std::vector<std::string>{"SPVFD(0, 0.750000)"}));
}

TEST_F(PluginBaseTest, DefaultParamValuesGivesNoNotice) {
  StoreParamValue(mPlugin.ParamAt(0), 4.0);
  StoreParamValue(mPlugin.ParamAt(1), 0.0);
  // Defaults are stored without any ApplyParamChange or editor notice.
  mPlugin.DefaultParamValues();
  EXPECT_EQ(mPlugin.Values(), (std::vector<double>{0.0, 1.0, 1.0}));
  EXPECT_TRUE(mPlugin.log.empty());
}

TEST_F(PluginBaseTest, ValuesReachOnlyAnOpenPageNormalised) {
  mPlugin.SendParamValueToEditor(0, 7.5, false);  // no page: nothing to send to
  RecordingWebView& page = test::OpenRecordedEditor(mPlugin);
  // 7.5 gives 0.75, 99 clamps to 1, and the list's 1.4 rounds to 1, which is 0.5; with the last
  // argument true, 0.25 reaches the page as given rather than as the switch's state.
  mPlugin.SendParamValueToEditor(0, 7.5, false);
  mPlugin.SendParamValueToEditor(0, 99.0, false);  // clamped into the range
  mPlugin.SendParamValueToEditor(2, 1.4, false);   // rounded to the step
  mPlugin.SendParamValueToEditor(1, 0.25, true);
  mPlugin.SendParamValueToEditor(3, 0.25, true);   // no such parameter
  EXPECT_EQ(test::Scripts(page), (std::vector<std::string>{"SPVFD(0, 0.750000)", "SPVFD(0, 1.000000)",
                                                             "SPVFD(2, 0.500000)", "SPVFD(1, 0.250000)"}));
}

TEST_F(PluginBaseTest, LatencyReachesTheHostWhenItChangesAndTheTailEveryTime) {
  // Latency is reported only on change: 7 equals the configured latency, the second 5 repeats, and
  // 1000 is capped at kMaxLatency. Tail length is reported on every call, repeats included.
  mPlugin.ReportLatency(7);  // the configured latency: nothing new
  mPlugin.ReportLatency(5);
  mPlugin.ReportLatency(5);
  mPlugin.ReportLatency(1000);
  mPlugin.SetTailLength(100);
  mPlugin.SetTailLength(100);
  EXPECT_EQ(mPlugin.Latency(), IPlugProcessor::kMaxLatency);
  EXPECT_EQ(mPlugin.TailLength(), 100);
  EXPECT_EQ(mPlugin.LatencyReports(), (std::vector<int>{5, IPlugProcessor::kMaxLatency}));
  EXPECT_EQ(mPlugin.TailReports(), (std::vector<int>{100, 100}));
}

TEST_F(PluginBaseTest, HostIdComesFromTheProductName) {
  EXPECT_EQ(mPlugin.HostId(), kHostUnknown);
  // The host id follows the name set last.
  mPlugin.SetHost("Logic Pro X");
  EXPECT_EQ(mPlugin.HostId(), kHostLogic);
  mPlugin.SetHost("Some Other Host");
  EXPECT_EQ(mPlugin.HostId(), kHostUnknown);
}

TEST_F(PluginBaseTest, EditorInitFunctionRunsWhenTheEditorIsReady) {
  int runs = 0;
  // With no init function installed the call does nothing.
  mPlugin.RunEditorInitFunction();  // none installed yet
  mPlugin.SetEditorInitFunction([&runs] { ++runs; });
  mPlugin.RunEditorInitFunction();
  EXPECT_EQ(runs, 1);
}

// With the editor closed an instance costs the loop nothing; open, it ticks every 50 ms, after one
// tick at the opening that lets go of what was collected while it was closed.
TEST(IdleTimerTest, TicksEvery50MillisecondsWhileTheEditorIsOpenOnly) {
  EditorLoop loop;
  auto plugin = std::make_unique<LoggingPlugin>(InstanceInfo{&loop});
  // A closed editor gets no ticks however long the loop runs.
  loop.AdvanceBy(EditorLoop::Duration(1000));
  EXPECT_EQ(plugin->idleTicks, 0);
  test::OpenRecordedEditor(*plugin);
  // Opening ticks once right away, then once every 50 ms, so 1000 ms more adds 20 for 22 in all.
  EXPECT_EQ(plugin->idleTicks, 1);
  loop.AdvanceBy(EditorLoop::Duration(49));
  EXPECT_EQ(plugin->idleTicks, 1);
  loop.AdvanceBy(EditorLoop::Duration(1));
  EXPECT_EQ(plugin->idleTicks, 2);
  loop.AdvanceBy(EditorLoop::Duration(1000));
  EXPECT_EQ(plugin->idleTicks, 22);
  plugin->CloseEditor();
  loop.AdvanceBy(EditorLoop::Duration(1000));
  EXPECT_EQ(plugin->idleTicks, 22);
  // Opening gives its one tick (23), and the page closing ends the timer so the next second adds
  // none.
  test::OpenRecordedEditor(*plugin).Close();  // the page's process ended: no ticks for it either
  loop.AdvanceBy(EditorLoop::Duration(1000));
  EXPECT_EQ(plugin->idleTicks, 23);
  test::OpenRecordedEditor(*plugin);
  // Destroying the instance with its editor open removes its timer, so advancing the loop
  // afterwards calls nothing in the freed plug-in.
  plugin.reset();
  loop.AdvanceBy(EditorLoop::Duration(1000));  // the timer went with the instance
}

}  // namespace
}  // namespace qt
