#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editor/EditorTags.h"
#include "editor/UserDataFolder.h"
#include "editor/UserPresets.h"
#include "platform/os/FileSystem.h"
#include "tests/support/DamagedStates.h"
#include "tests/support/PageMessages.h"

namespace {

// While set, the user has no passwd entry, as in a container that runs under an unnamed user id.
std::atomic<bool> gPasswdEntryHidden{false};

}  // namespace

extern "C" passwd* getpwuid(uid_t uid) {
  if (gPasswdEntryHidden.load()) return nullptr;
  using Lookup = passwd* (*)(uid_t);
  static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getpwuid"));
  return next(uid);
}

namespace qt {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

using test::Samfui;

// Every path under a folder, for proving that nothing was written.
std::set<std::string> Tree(const fs::path& folder) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.insert(entry.path().string());
  return paths;
}

// The effect, with every message its page handler receives recorded before it is handled.
class RecordingMessages : public QuorvaTrelix {
 public:
  using QuorvaTrelix::QuorvaTrelix;
  struct Received {
    int msgTag;
    int ctrlTag;
    int dataSize;
    std::string block;
  };
  bool HandleEditorMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override {
    received.push_back({msgTag, ctrlTag, dataSize, data == nullptr ? "" : std::string(static_cast<const char*>(data), dataSize)});
    return QuorvaTrelix::HandleEditorMessage(msgTag, ctrlTag, dataSize, data);
  }
  std::vector<Received> received;
};

class EditorMessagesTest : public EditorTest {
 protected:
  void Post(const std::string& json) { mPage->PostWebMessage(json); }
  std::vector<std::string> PresetList() {
    std::vector<std::string> lists;
    for (const PageCall& call : TakeCalls()) {
      if (call.name == "SAMFD" && call.IntArg(0) == kMsgTagUserPresetList) lists.push_back(call.Payload());
    }
    return lists;
  }
};

TEST_F(EditorMessagesTest, PageMessagesFollowTheBridgeRules) {
  RecordingMessages effect(InstanceInfo{&mLoop});
  effect.Initialize();
  mEffect.reset();
  RecordingWebView& page = [&]() -> RecordingWebView& {
    RecordingWebView* view = nullptr;
    effect.OpenEditor([&](IWebViewListener& listener) {
      auto made = std::make_unique<RecordingWebView>(listener);
      view = made.get();
      return made;
    });
    return *view;
  }();

  // Parameter moves: keys in any order; anything missing, mistyped or out of range is ignored.
  page.PostWebMessage(R"({"value":0.25,"paramIdx":6,"msg":"SPVFUI"})");
  EXPECT_EQ(Value(effect, kInput), -7.5);
  EXPECT_EQ(Value(effect, kOutput), 7.5);  // "Link I/O"
  const std::size_t told = effect.HostParamChanges().size();
  for (const char* ignored : {R"({"msg":"SPVFUI","paramIdx":12,"value":0.5})", R"({"msg":"SPVFUI","paramIdx":-1,"value":0.5})",
                              R"({"msg":"SPVFUI","paramIdx":"6","value":0.5})", R"({"msg":"SPVFUI","paramIdx":6})",
                              R"({"msg":"SPVFUI","paramIdx":6,"value":"0.5"})", R"({"msg":"SSMFUI","paramIdx":6,"value":0.5})",
                              R"({"paramIdx":6,"value":0.5})", R"(["SPVFUI",6,0.5])", R"({"msg":"SPVFUI")", "",
                              R"({"msg":"BPCFUI","paramIdx":99})", R"({"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":5})",
                              R"({"msg":"SAMFUI","ctrlTag":-1,"data":"YWJj"})", R"({"msg":"SMMFUI","statusByte":144})"}) {
    page.PostWebMessage(ignored);
  }
  EXPECT_EQ(Value(effect, kInput), -7.5);
  EXPECT_EQ(effect.HostParamChanges().size(), told);
  EXPECT_TRUE(effect.received.empty());

  page.PostWebMessage(R"({"msg":"BPCFUI","paramIdx":3})");
  page.PostWebMessage(R"({"msg":"EPCFUI","paramIdx":3.9})");
  EXPECT_EQ(effect.HostEditorRequests(), (std::vector<std::string>{"begin 3", "end 3"}));

  // Message data: three quarters of the text's length, whatever the decoding wrote.
  for (const std::string& text : {std::string("abc"), std::string("ab"), std::string("a"), std::string("")}) {
    page.PostWebMessage(Samfui(103, text));
  }
  page.PostWebMessage(R"({"msg":"SAMFUI","msgTag":103,"ctrlTag":7,"data":"YW*j"})");
  ASSERT_EQ(effect.received.size(), 5u);
  EXPECT_EQ(effect.received[0].block, "abc");
  EXPECT_EQ(effect.received[1].block, std::string("ab\0", 3));
  EXPECT_EQ(effect.received[2].block, std::string("a\0\0", 3));
  EXPECT_EQ(effect.received[3].dataSize, 0);
  EXPECT_EQ(effect.received[4].block, std::string("a\0\0", 3));
  EXPECT_EQ(effect.received[4].ctrlTag, 7);
}

TEST_F(EditorMessagesTest, PreferencesAreStoredOnlyFromAStringDark) {
  Open();
  struct Case {
    const char* text;
    int mode;  // -100: unchanged
  };
  for (const Case& c : {Case{R"({"dark":"2"})", 2}, Case{R"({"dark":"abc"})", 0}, Case{R"({"dark":" -1x"})", -1},
                        Case{R"({"dark":"1"})", 1}, Case{R"({"dark":2})", -100}, Case{"not json", -100},
                        Case{R"({"dark":"2"} x)", -100}, Case{R"(["2"])", -100}, Case{"{}", -100}}) {
    SCOPED_TRACE(c.text);
    const std::string before = Read(PluginFolder() / "preferences.json");
    const int modeBefore = QuorvaTrelixInspector(*mEffect).UiMode();
    Post(Samfui(kMsgTagPreferences, c.text));
    if (c.mode == -100) {
      EXPECT_EQ(QuorvaTrelixInspector(*mEffect).UiMode(), modeBefore);
      EXPECT_EQ(Read(PluginFolder() / "preferences.json"), before);
    } else {
      EXPECT_EQ(QuorvaTrelixInspector(*mEffect).UiMode(), c.mode);
      EXPECT_EQ(Read(PluginFolder() / "preferences.json"), "{\"dark\":" + std::to_string(c.mode) + "}");
    }
  }
  // Mode 1 is stored: a new instance opens light.
  EXPECT_EQ(Read(PluginFolder() / "preferences.json").size(), 10u);
  auto next = Create();
  EXPECT_EQ(QuorvaTrelixInspector(*next).UiMode(), 1);
}

TEST_F(EditorMessagesTest, ResizeAsksTheHostForEachNewWholeSizeWithinTheEditorLimits) {
  Open();
  for (const char* text : {R"({"x":900.9,"y":600.5})", R"({"x":900,"y":600})", R"({"x":"900","y":600})",
                           R"({"x":900})", R"({"x":1e300,"y":600})", R"({"y":true,"x":540})", "nonsense",
                           R"({"x":40000,"y":70000})", R"({"x":-3,"y":-2147483648})"}) {
    Post(Samfui(kMsgTagResize, text));
  }
  EXPECT_EQ(mEffect->HostEditorRequests(), (std::vector<std::string>{"size 900 x 600", "size 540 x 240",
                                                                     "size 3240 x 2160", "size 360 x 240"}));
  EXPECT_EQ(mEffect->EditorWidth(), 360);
  EXPECT_EQ(mEffect->EditorHeight(), 240);
  std::vector<WebViewCommand> sizes;
  for (const WebViewCommand& command : mPage->Commands()) {
    if (command.op == WebViewCommand::Op::kResize) sizes.push_back(command);
  }
  ASSERT_EQ(sizes.size(), 5u);  // the web view follows every valid request
  EXPECT_EQ(sizes[0].width, 900);
  EXPECT_EQ(sizes[0].height, 600);
}

// The host hears of a preset the page loads once, with every value it changed, and of no value
// on its own (the link followers the restore moves included).
TEST_F(EditorMessagesTest, FactoryPresetEmptyMeansTheDefaults) {
  Open();
  for (int i : {kPositiveKneeWidth, kPositiveCeiling, kInput, kDelta, kOversampling}) Set(i, 1.0);
  Set(kLinkCeiling, 0.0);
  mEffect->ClearRecords();
  Post(Samfui(kMsgTagLoadFactoryPreset, "empty"));
  EXPECT_EQ(Value(*mEffect, kLinkCeiling), 0.0);
  EXPECT_TRUE(mEffect->HostEditorRequests().empty());
  TakeCalls();

  Post(Samfui(kMsgTagLoadFactoryPreset, "Empty"));
  EXPECT_EQ(Values(*mEffect), (std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 4}));
  EXPECT_TRUE(mEffect->HostParamChanges().empty());
  EXPECT_EQ(mEffect->HostEditorRequests(), std::vector<std::string>{"restored 0 1 5 6 7 9 11"});
  EXPECT_FALSE(QuorvaTrelixInspector(*mEffect).Delta());
  const std::vector<PageCall> calls = TakeCalls();
  int values = 0;
  for (const PageCall& call : calls) values += call.name == "SPVFD";
  EXPECT_GE(values, 12);
}

TEST_F(EditorMessagesTest, UserPresetsSaveListAndLoadUnderAnyUtf8Name) {
  Open();
  TakeCalls();
  for (const std::string name : {"Ελληνικά", "中文预设"}) {
    SCOPED_TRACE(name);
    Set(kInput, -3.5);
    Post(Samfui(kMsgTagSaveUserPreset, name));
    const std::vector<std::string> lists = PresetList();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_NE(lists[0].find("\"" + name + "\""), std::string::npos);

    const std::string file = Read(PluginFolder() / (name + ".fxp"));
    StateChunk state;
    mEffect->WriteStateChunk(state);
    EXPECT_EQ(file.size(), static_cast<std::size_t>(state.Size()) - 4 + 72);

    Set(kInput, 9.0);
    mEffect->ClearRecords();
    Post(Samfui(kMsgTagLoadUserPreset, name));
    EXPECT_EQ(Value(*mEffect, kInput), -3.5);
    EXPECT_TRUE(mEffect->HostParamChanges().empty());
    EXPECT_EQ(mEffect->HostEditorRequests(), std::vector<std::string>{"restored 6 7"});  // "Link I/O": Output too
  }
  // Saving under an existing name replaces its file; the list names it once.
  Post(Samfui(kMsgTagSaveUserPreset, "中文预设"));
  const std::string list = PresetList().at(0);
  EXPECT_EQ(list.find("中文预设"), list.rfind("中文预设"));

  // A preset whose file went away loads nothing.
  fs::remove(PluginFolder() / "Ελληνικά.fxp");
  Set(kInput, 1.0);
  mEffect->ClearRecords();
  Post(Samfui(kMsgTagLoadUserPreset, "Ελληνικά"));
  EXPECT_EQ(Value(*mEffect, kInput), 1.0);
  EXPECT_TRUE(mEffect->HostEditorRequests().empty());
}

TEST_F(EditorMessagesTest, HostileNamesWriteNothingAnywhereAndStillGetTheList) {
  Open();
  TakeCalls();
  // The data home holds the user folder; a name that climbed out of it would land here or above.
  const std::set<std::string> homeBefore = Tree(DataHome());
  const fs::path escape = DataHome().parent_path() / "qt-escaped-preset.fxp";
  for (const std::string& name : std::vector<std::string>{"../x", "../../qt-escaped-preset", "a/b", "", "..",
                                                         "a\x01" "b", "c:d", "x\\y", "..fxp", "\xff\xfe"}) {
    SCOPED_TRACE(name);
    Post(Samfui(kMsgTagSaveUserPreset, name));
    EXPECT_EQ(PresetList().size(), 1u);
    Post(Samfui(kMsgTagLoadUserPreset, name));
  }
  EXPECT_EQ(Tree(DataHome()), homeBefore);
  EXPECT_FALSE(fs::exists(escape));
}

// With no user folder known (no XDG_DATA_HOME, no HOME, no passwd entry) a preset name must not
// become a path from the root folder: every file operation is skipped.
TEST_F(EditorMessagesTest, WithoutAUserFolderPresetMessagesTouchNoFile) {
  Open();
  const std::string name = "qt-no-user-folder-" + std::to_string(getpid());
  const fs::path fromRoot = "/" + name + ".fxp";
  Set(kInput, -3.5);
  Post(Samfui(kMsgTagSaveUserPreset, name));
  std::error_code error;
  fs::copy_file(PluginFolder() / (name + ".fxp"), fromRoot, error);
  if (error) GTEST_SKIP() << "a preset in the root folder needs root: " << error.message();
  Set(kInput, 9.0);

  const std::string dataHome = getenv("XDG_DATA_HOME");
  const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  gPasswdEntryHidden = true;
  EXPECT_EQ(UserDataFolder(), "");
  Post(Samfui(kMsgTagLoadUserPreset, name));
  Post(Samfui(kMsgTagSaveUserPreset, name + "-saved"));
  gPasswdEntryHidden = false;
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);

  EXPECT_EQ(Value(*mEffect, kInput), 9.0);
  EXPECT_FALSE(fs::exists("/" + name + "-saved.fxp"));
  fs::remove(fromRoot);
}

TEST_F(EffectTest, UserPresetListTakesEveryEntryEndingInFxp) {
  const fs::path folder = DataHome() / "listing";
  fs::create_directories(folder / "e.fxp");
  for (const char* file : {"a.fxp", "b.FXP", "c.fxp.bak", "d.fxpx", ".fxp", "x.fxp.fxp"}) std::ofstream(folder / file) << "";
  std::vector<std::string> expected;
  for (const std::string& entry : ListFolder(folder.string())) {
    if (entry == "a.fxp" || entry == ".fxp" || entry == "e.fxp" || entry == "x.fxp.fxp") {
      expected.push_back(entry.substr(0, entry.size() - 4));
    }
  }
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(ListUserPresets(folder.string()), expected);  // in the listing's order, not sorted
}

TEST_F(EffectTest, AUserFolderThatCannotBeMadeLeavesAnEmptyListAndAWorkingEffect) {
  std::ofstream(PluginFolder()) << "a file where the folder should be";
  auto effect = CreateRunning();
  EXPECT_EQ(QuorvaTrelixInspector(*effect).UiMode(), 0);
  EXPECT_TRUE(ListUserPresets(PluginFolder().string()).empty());
  AudioBlock block(2, 64, 0.5);
  effect->Process(block.Inputs(), block.Outputs(), 64, 2);
  EXPECT_NEAR(block.outputs[0][63], 0.5, 0.01);  // still settling from silence, but processed
}

// A program file is written beside its place and then put there: a write that fails part-way (the
// file-size limit standing for a full disk) keeps the old file and reports the failure, and so
// does a process killed part-way (the limit's signal). Each in a child process of its own.
TEST_F(EffectTest, UserPresetWriteThatFailsKeepsTheOldFile) {
  auto effect = CreateRunning();
  const fs::path folder = PluginFolder();
  const std::string path = (folder / "Preset.fxp").string();
  StoreParamValue(effect->ParamAt(kInput), 5.0);
  ASSERT_TRUE(effect->SaveProgramFile(path));
  const std::string old = Read(path);
  StoreParamValue(effect->ParamAt(kInput), -5.0);

  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "write fails");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit limit{32, 32};  // less than one program file
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_FSIZE, &limit);
      setrlimit(RLIMIT_CORE, &noCore);
      if (!killed) signal(SIGXFSZ, SIG_IGN);
      _exit(effect->SaveProgramFile(path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(Read(path), old);
    if (killed) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed save reported success";
      EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "left behind";
    }
  }
  // The killed one left at most a file that no preset listing takes.
  EXPECT_EQ(ListUserPresets(folder.string()), std::vector<std::string>{"Preset"});

  ASSERT_TRUE(effect->SaveProgramFile(path));  // and a save that can write replaces it
  EXPECT_NE(Read(path), old);
}

TEST_F(EditorMessagesTest, ProgramFilesOfOtherKindsAndPlugins) {
  Open();
  const auto write = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
    std::ofstream(PluginFolder() / (name + ".fxp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  // The parameter-list kind: twelve big-endian floats of normalised values.
  std::vector<std::uint8_t> list{'C', 'c', 'n', 'K', 0, 0, 0, 100, 'F', 'x', 'C', 'k', 0, 0, 0, 1, 'D', 'e', 'D', 'o',
                                 0, 0, 0x27, 0x11, 0, 0, 0, 12};
  list.resize(56, 0);
  for (int i = 0; i < 12; ++i) {
    const float value = i == kInput ? 0.5f : (i == kOversampling ? 0.25f : 0.0f);
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) list.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  write("list", list);
  Set(kInput, 9.0);
  Post(Samfui(kMsgTagLoadUserPreset, "list"));
  EXPECT_EQ(Value(*mEffect, kInput), 0.0);
  EXPECT_EQ(Value(*mEffect, kOversampling), 1.0);

  list[19] = 'x';  // another plug-in's program
  write("other", list);
  Set(kInput, 9.0);
  Post(Samfui(kMsgTagLoadUserPreset, "other"));
  EXPECT_EQ(Value(*mEffect, kInput), 9.0);

  list[19] = 'o';
  const std::uint8_t notANumber[] = {0x7F, 0xC0, 0x00, 0x00};
  std::copy(std::begin(notANumber), std::end(notANumber), list.begin() + 56 + 4 * kDelta);
  write("not a number", list);
  EXPECT_FALSE(mEffect->LoadProgramFile((PluginFolder() / "not a number.fxp").string()));
  EXPECT_EQ(Value(*mEffect, kInput), 9.0);
}

// A user preset whose state is damaged or foreign is refused whole: no value changes, nothing is
// applied, and the page hears nothing, so it keeps its list. The plain form restores.
TEST_F(EditorMessagesTest, DamagedUserPresetsAreRefusedWholeAndThePlainFormRestores) {
  Open();
  Set(kLinkCeiling, 0.0);
  Set(kNegativeCeiling, -7.0);
  Set(kInput, 4.0);
  Set(kDelta, 1.0);
  Post(Samfui(kMsgTagSaveUserPreset, "whole"));
  const std::string saved = Read(PluginFolder() / "whole.fxp");
  const test::Bytes whole(saved.begin(), saved.end());
  // The state follows the header, the chunk's length and the chunk's own marker.
  const auto frame = [&](const test::Bytes& state) { return test::WithStateAt(whole, 68, state); };
  const fs::path damaged = PluginFolder() / "damaged.fxp";
  for (const test::StateInput& input : test::DamagedStateInputs(whole, frame)) {
    SCOPED_TRACE(input.label);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(input.bytes.data()), static_cast<std::streamsize>(input.bytes.size()));
    Post(Samfui(kMsgTagLoadUserPreset, "whole"));
    const std::vector<double> before = Values(*mEffect);
    mInspect.SetCurveDirty(false);
    TakeCalls();

    Post(Samfui(kMsgTagLoadUserPreset, "damaged"));
    if (!input.restores) {
      EXPECT_EQ(Values(*mEffect), before);
      EXPECT_FALSE(mInspect.CurveDirty());
      EXPECT_TRUE(TakeCalls().empty());
      EXPECT_FALSE(mEffect->LoadProgramFile(damaged.string()));
      continue;
    }
    EXPECT_EQ(Values(*mEffect), std::vector<double>(std::begin(test::kPlainFormValues), std::end(test::kPlainFormValues)));
    EXPECT_TRUE(mEffect->LoadProgramFile(damaged.string()));
  }
}

}  // namespace
}  // namespace qt
