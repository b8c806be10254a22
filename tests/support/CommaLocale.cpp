#include "tests/support/CommaLocale.h"

#include <stdio.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace qt::test {

namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";

bool Select(const std::string& folder) {
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_ALL, kLocaleName) != nullptr;
}

// The locale is built once per build tree (QT_TEST_LOCALE_DIR) and shared by the test programs:
// each builds into a folder of its own and moves it into place, so parallel tests never see half
// a locale.
bool BuildInto(const std::string& folder) {
  const std::filesystem::path target(folder);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  std::string scratch = folder + ".XXXXXX";
  if (mkdtemp(scratch.data()) == nullptr) return false;
  const std::string command = "localedef -i de_DE -f UTF-8 '" + scratch + "/" + kLocaleName + "' >/dev/null 2>&1";
  const bool built = std::system(command.c_str()) == 0 && std::rename(scratch.c_str(), folder.c_str()) == 0;
  if (!built) std::filesystem::remove_all(scratch, error);
  return built || std::filesystem::exists(target / kLocaleName);
}

}  // namespace

bool UseCommaDecimalLocale(std::string* why) {
  const std::string folder = QT_TEST_LOCALE_DIR;
  // Asked for before it exists, glibc would remember the failure: build first, then select.
  const bool present = std::filesystem::exists(std::filesystem::path(folder) / kLocaleName) || BuildInto(folder);
  if (!present || !Select(folder)) {
    *why = "localedef could not build de_DE.UTF-8 (Debian package locales)";
    return false;
  }
  if (std::localeconv()->decimal_point[0] != ',') {
    *why = "the locale's decimal separator is not a comma";
    UseClassicLocale();
    return false;
  }
  return true;
}

void UseClassicLocale() { std::setlocale(LC_ALL, "C"); }

}  // namespace qt::test
