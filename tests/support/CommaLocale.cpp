#include "tests/support/CommaLocale.h"

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace qt::test {

namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";

// A temporary folder holding the built locale, removed at exit; path is empty when building failed.
struct LocaleFolder {
  LocaleFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qt-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    created = pattern;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + pattern + "/" + kLocaleName + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) path = pattern;
  }
  ~LocaleFolder() {
    std::error_code ignored;
    if (!created.empty()) std::filesystem::remove_all(created, ignored);
  }
  std::string created;
  std::string path;
};

}  // namespace

bool UseCommaDecimalLocale(std::string* why) {
  static const LocaleFolder locale;
  const std::string& folder = locale.path;
  if (folder.empty()) {
    *why = "localedef could not build de_DE.UTF-8 (Debian package locales)";
    return false;
  }
  setenv("LOCPATH", folder.c_str(), 1);
  if (std::setlocale(LC_ALL, kLocaleName) == nullptr) {
    *why = "the built locale could not be selected";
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
