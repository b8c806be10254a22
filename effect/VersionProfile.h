#pragma once

#include "editor/EditorPageData.h"

namespace qt {

// What differs between the versions one library may carry. Each library selects one record with
// the compile definition QT_VERSION_PROFILE (the decimal version: 10001 for 1.0.1, 10000 for 1.0.0),
// which qt_add_effect_library sets per library.
struct VersionProfile {
  int versionCode;          // 0x00MMmmpp
  const char* versionText;  // "version" of the state text and the plug-in information
  const char* buildDate;    // "buildDate" of the plug-in information
  int minEditorWidth;
  int maxEditorWidth;
  int minEditorHeight;
  int maxEditorHeight;
  bool emptyBlocksEndEarly;        // a block of 0 frames does nothing at all
  bool wrapperAnnouncesAllParams;  // the format announces every parameter after initialisation
  const EditorPageData* page;      // the embedded editor page
};

inline constexpr VersionProfile kVersion101{
    .versionCode = 0x00010001,
    .versionText = "1.0.1",
    .buildDate = __DATE__,
    .minEditorWidth = 360,
    .maxEditorWidth = 3240,
    .minEditorHeight = 240,
    .maxEditorHeight = 2160,
    .emptyBlocksEndEarly = true,
    .wrapperAnnouncesAllParams = true,
    .page = &kEditorPage101,
};

// The AAX library's version: its editor limits are half and twice the editor size, empty blocks
// still run the clippers, its wrapper leaves the parameters to the host, and its page is the older one.
inline constexpr VersionProfile kVersion100{
    .versionCode = 0x00010000,
    .versionText = "1.0.0",
    .buildDate = "Mar 20 2024",
    .minEditorWidth = 540,
    .maxEditorWidth = 2160,
    .minEditorHeight = 360,
    .maxEditorHeight = 1440,
    .emptyBlocksEndEarly = false,
    .wrapperAnnouncesAllParams = false,
    .page = &kEditorPage100,
};

#if QT_VERSION_PROFILE == 10001
inline constexpr const VersionProfile& kVersionProfile = kVersion101;
#elif QT_VERSION_PROFILE == 10000
inline constexpr const VersionProfile& kVersionProfile = kVersion100;
#else
#error "QT_VERSION_PROFILE names no known version"
#endif

}  // namespace qt
