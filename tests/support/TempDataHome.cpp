/*
 * Creates a unique temporary folder with mkdtemp and points XDG_DATA_HOME at it. The destructor
 * unsets the variable and removes the folder, ignoring any removal error.
 */
#include "tests/support/TempDataHome.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace qt::test {

TempDataHome::TempDataHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qt-data-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder for XDG_DATA_HOME");
  mPath = pattern;
  setenv("XDG_DATA_HOME", mPath.c_str(), 1);
}

TempDataHome::~TempDataHome() {
  unsetenv("XDG_DATA_HOME");
  std::error_code ignored;
  std::filesystem::remove_all(mPath, ignored);
}

}  // namespace qt::test
