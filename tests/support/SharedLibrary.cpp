#include "tests/support/SharedLibrary.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace qt::test {

SharedLibrary::SharedLibrary(const std::string& path) : mHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (mHandle == nullptr) throw std::runtime_error(dlerror());
}

SharedLibrary::~SharedLibrary() { dlclose(mHandle); }

void* SharedLibrary::Symbol(const char* name) const {
  void* symbol = dlsym(mHandle, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("no exported ") + name);
  return symbol;
}

ScopedDataHome::ScopedDataHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qt-data-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  mPath = pattern;
  setenv("XDG_DATA_HOME", mPath.c_str(), 1);
}

ScopedDataHome::~ScopedDataHome() {
  unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(mPath);
}

}  // namespace qt::test
