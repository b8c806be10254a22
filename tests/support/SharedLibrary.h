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

// A fresh temporary folder as $XDG_DATA_HOME for the length of the object, removed with it, so the
// per-user folder of every instance is private to the test.
class ScopedDataHome {
 public:
  ScopedDataHome();
  ~ScopedDataHome();
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

}  // namespace qt::test
