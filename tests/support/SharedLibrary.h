#pragma once

#include <string>

namespace qt::test {

// A shared library loaded with dlopen (RTLD_LOCAL: its symbols stay its own) for the length of the
// object; throws std::runtime_error when it cannot be loaded.
class SharedLibrary {
 public:
  explicit SharedLibrary(const std::string& path);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Sets proc to the exported function name; throws std::runtime_error when there is none.
  template <typename Proc>
  void Resolve(const char* name, Proc& proc) const {
    proc = reinterpret_cast<Proc>(Symbol(name));
  }

 private:
  void* Symbol(const char* name) const;

  void* mHandle;
};


}  // namespace qt::test
