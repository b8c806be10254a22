// The module entry points hosts call around loading: InitDll/ExitDll, and on Linux ModuleEntry/ModuleExit.
// Both pairs share one count; neither touches the factory or any effect object. Nothing here needs
// the module handle: the page and every resource are compiled into the library.
#include <pluginterfaces/base/fplatform.h>

#include <atomic>

namespace {

std::atomic<int> gModuleUsers{0};

}  // namespace

extern "C" {

SMTG_EXPORT_SYMBOL bool InitDll() {
  gModuleUsers.fetch_add(1);
  return true;
}

// True when the count was positive before the call.
SMTG_EXPORT_SYMBOL bool ExitDll() {
  int users = gModuleUsers.load();
  while (users > 0 && !gModuleUsers.compare_exchange_weak(users, users - 1)) {
  }
  return users > 0;
}

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* /*sharedLibraryHandle*/) { return InitDll(); }

SMTG_EXPORT_SYMBOL bool ModuleExit() { return ExitDll(); }

}  // extern "C"
