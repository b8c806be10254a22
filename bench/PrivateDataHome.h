#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qt::bench {

// A fresh XDG_DATA_HOME while it lives, so that the instances a benchmark makes read and create
// their per-user folder there and never in the user's own; removed with its contents after.
class PrivateDataHome {
 public:
  PrivateDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qt-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      mPath = pattern;
      setenv("XDG_DATA_HOME", mPath.c_str(), 1);
    }
  }
  ~PrivateDataHome() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  PrivateDataHome(const PrivateDataHome&) = delete;
  PrivateDataHome& operator=(const PrivateDataHome&) = delete;

 private:
  std::string mPath;
};

}  // namespace qt::bench
