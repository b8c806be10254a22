#pragma once

namespace qt {

// Where a parameter change came from, as the framework announces it. The effect never reads it.
enum ParamChangeSource : int {
  kSourceAnnouncement = 0,  // the announcement of all parameters after initialisation or opening
  kSourceHost = 1,          // host automation or a value the host sets
  kSourceRestore = 2,       // a state or preset restore
  kSourceEditor = 3,        // the page, or the normalised setter (which is how link followers are set)
};

}  // namespace qt
