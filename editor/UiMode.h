#pragma once

namespace qt {

// The editor's colour mode, stored in "preferences.json" as "dark". Other integers are kept as given.
enum UiMode : int {
  kUiModeAuto = 0,  // follow the system's colour scheme
  kUiModeLight = 1,
  kUiModeDark = 2,
};

}  // namespace qt
