/*
 * Wraps dlopen, dlsym and dlclose. RTLD_NOW makes a library with unresolved symbols fail at load
 * rather than at its first call.
 */
#include "tests/support/SharedLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

namespace qt::test {

SharedLibrary::SharedLibrary(const std::string& path) : mHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  // dlerror gives the loader's reason for the failed open.
  if (mHandle == nullptr) throw std::runtime_error(dlerror());
}

SharedLibrary::~SharedLibrary() { dlclose(mHandle); }

void* SharedLibrary::Symbol(const char* name) const {
  void* symbol = dlsym(mHandle, name);
  // A symbol whose address is null is treated as absent.
  if (symbol == nullptr) throw std::runtime_error(std::string("no exported ") + name);
  return symbol;
}

}  // namespace qt::test
