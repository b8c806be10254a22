/*
 * Checks ReadPreferences, which reads an integer "dark" mode from a JSON preferences file in a
 * given folder and returns 0 on every failure. It also checks that UserDataFolder resolves to the
 * fixture's plugin folder under its data home.
 */
#include "editor/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EffectFixture.h"
#include "editor/UserDataFolder.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

TEST_F(EffectTest, UserDataFolderIsThePluginsFolderUnderTheDataHome) {
  EXPECT_EQ(UserDataFolder(), PluginFolder().string());
}

// Numbers that fit an int are truncated toward zero, and booleans give 1 or 0. Strings, null, a
// missing key, a non-object, trailing text or a comment, an out-of-range number, invalid UTF-8 and
// a file beyond kMaxPreferencesSize all give 0.
TEST_F(EffectTest, PreferencesGiveTheStoredModeOrZeroOnAnyFailure) {
  struct Case {
    const char* label;
    std::string content;
    int mode;
  };
  const Case cases[] = {
      {"integer", R"({"dark":2})", 2},
      {"other integers are kept", R"({"dark":-7})", -7},
      {"white space around", " \n{ \"dark\" : 1 }\n\t", 1},
      {"fraction dropped", R"({"dark":2.7})", 2},
      {"negative fraction toward zero", R"({"dark":-1.9})", -1},
      {"true", R"({"dark":true})", 1},
      {"false", R"({"dark":false})", 0},
      {"string", R"({"dark":"2"})", 0},
      {"null", R"({"dark":null})", 0},
      {"missing", R"({"light":2})", 0},
      {"not an object", "[2]", 0},
      {"text after the value", R"({"dark":2} x)", 0},
      {"a comment", "{\"dark\":2} // mode", 0},
      {"empty file", "", 0},
      {"not JSON", "dark=2", 0},
      {"beyond int", R"({"dark":3000000000})", 0},
      {"far beyond int", R"({"dark":1e300})", 0},
      {"invalid UTF-8", "{\"dark\":2,\"\xfe\":1}", 0},
      {"too large", R"({"dark":2,"pad":")" + std::string(kMaxPreferencesSize, 'x') + R"("})", 0},
  };
  const fs::path folder = DataHome() / "prefs";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::create_directories(folder);
    // The file is rewritten for each case, in binary so that the bytes reach the parser unchanged.
    std::ofstream(folder / kPreferencesFileName, std::ios::binary) << c.content;
    EXPECT_EQ(ReadPreferences(folder.string()), c.mode);
  }
}

TEST_F(EffectTest, PreferencesMakeAMissingFolderAndSurviveOddFiles) {
  const fs::path folder = DataHome() / "missing";
  // A missing folder is created and read as 0.
  EXPECT_EQ(ReadPreferences(folder.string()), 0);
  EXPECT_TRUE(fs::is_directory(folder));

  fs::create_directory(folder / kPreferencesFileName);  // a folder where the file should be
  // A directory in place of the file also reads as 0.
  EXPECT_EQ(ReadPreferences(folder.string()), 0);

  EXPECT_EQ(ReadPreferences(""), 0);  // no per-user folder known: nothing is touched
  EXPECT_EQ(ReadPreferences((DataHome() / "no" / "parent").string()), 0);
}

}  // namespace
}  // namespace qt
