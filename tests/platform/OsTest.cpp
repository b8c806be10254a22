/*
 * Tests the operating-system layer: where per-user data lives according to XDG_DATA_HOME and HOME,
 * folder creation, listing and file sizes under a scratch folder, and thread ids that count as
 * running only while their thread lives. ScopedEnv changes the process environment for one block
 * and puts it back when the block ends, so each case sees only the variables it sets.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/framework/UserDataPath.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ThreadIds.h"
#include "platform/os/UserFolders.h"

namespace qt {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, clears) an environment variable for one test.
class ScopedEnv {
 public:
  // The old value is saved before anything changes; a variable that was not set leaves mOld empty.
  ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = getenv(name)) mOld = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // With no saved value the variable is removed; otherwise the saved text is put back.
    if (mOld.empty()) {
      unsetenv(mName);
    } else {
      setenv(mName, mOld.c_str(), 1);
    }
  }

 private:
  // This points at the caller's string, which must outlive the object; every use here passes a
  // literal.
  const char* mName;
  std::string mOld;
};

TEST(UserFoldersTest, DataHomeComesFromXdgElseTheHomeFolder) {
  {
    const ScopedEnv xdg("XDG_DATA_HOME", "/tmp/qt-data");
    EXPECT_EQ(LocalAppDataFolder(), "/tmp/qt-data");
    EXPECT_EQ(UserDataPath("QuorvaTrelix"), "/tmp/qt-data/QuorvaTrelix");
    // A 300-character name comes back cut to 256 characters, which bounds the name part of the
    // path.
    EXPECT_EQ(UserDataPath(std::string(300, 'x')), "/tmp/qt-data/" + std::string(256, 'x'));
  }
  {
    // A relative XDG_DATA_HOME is not used, so the path falls back to HOME with .local/share.
    const ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
    const ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(LocalAppDataFolder(), "/home/someone/.local/share");
  }
  {
    const ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", "/home/other");
    EXPECT_EQ(LocalAppDataFolder(), "/home/other/.local/share");
  }
}

TEST(FileSystemTest, FolderIsMadeOnceAndListedWithEveryEntry) {
  // The process id keeps concurrent runs apart, and the folder is wiped first so a leftover from
  // an earlier run cannot change the results.
  const fs::path root = fs::temp_directory_path() / ("qt-os-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  const std::string folder = (root / "made").string();

  EXPECT_FALSE(PathExists(folder));
  EnsureFolderExists(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  EnsureFolderExists(folder);  // already there: nothing happens
  // CreateFolder makes only one level, so a missing parent makes it fail.
  EXPECT_FALSE(CreateFolder((root / "missing" / "deeper").string()));  // only the last level

  std::ofstream(folder + "/a.fxp") << "12345";
  fs::create_directory(folder + "/sub");
  std::vector<std::string> names = ListFolder(folder);
  std::sort(names.begin(), names.end());
  // The listing includes the . and .. entries and comes in no set order, hence the sort.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.fxp", "sub"}));
  EXPECT_TRUE(ListFolder((root / "missing").string()).empty());

  EXPECT_EQ(RegularFileSize(folder + "/a.fxp"), 5);
  // -1 stands for anything that is not a regular file, whether a folder or a missing path.
  EXPECT_EQ(RegularFileSize(folder + "/sub"), -1);
  EXPECT_EQ(RegularFileSize(folder + "/none"), -1);
  fs::remove_all(root);
}

TEST(ThreadIdsTest, AThreadHasItsOwnIdAndIsSeenToEnd) {
  std::promise<int> started;
  std::promise<void> leave;
  std::thread other([&] {
    started.set_value(CurrentThreadId());
    leave.get_future().wait();
  });
  const int otherId = started.get_future().get();
  EXPECT_NE(otherId, CurrentThreadId());
  EXPECT_TRUE(ThreadStillRuns(otherId));
  // The calling thread counts as running too.
  EXPECT_TRUE(ThreadStillRuns(CurrentThreadId()));
  leave.set_value();
  other.join();
  // The system may let go of the thread just after the join returns.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ThreadStillRuns(otherId) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  EXPECT_FALSE(ThreadStillRuns(otherId));
}

}  // namespace
}  // namespace qt
