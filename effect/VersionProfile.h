#pragma once

namespace qt {

// What differs between the versions one library may carry. Each build selects one record with the
// compile definition QT_VERSION_PROFILE (the decimal version, e.g. 10001 for 1.0.1).
struct VersionProfile {
  int versionCode;          // 0x00MMmmpp
  const char* versionText;  // "version" of the state text and the plug-in information
  int minEditorWidth;
  int maxEditorWidth;
  int minEditorHeight;
  int maxEditorHeight;
  bool emptyBlocksEndEarly;        // a block of 0 frames does nothing at all
  bool wrapperAnnouncesAllParams;  // the format announces every parameter after opening
};

inline constexpr VersionProfile kVersion101{
    .versionCode = 0x00010001,
    .versionText = "1.0.1",
    .minEditorWidth = 360,
    .maxEditorWidth = 3240,
    .minEditorHeight = 240,
    .maxEditorHeight = 2160,
    .emptyBlocksEndEarly = true,
    .wrapperAnnouncesAllParams = true,
};

#if QT_VERSION_PROFILE == 10001
inline constexpr const VersionProfile& kVersionProfile = kVersion101;
#else
#error "QT_VERSION_PROFILE names no known version"
#endif

// Only the early end of empty blocks is built.
static_assert(kVersionProfile.emptyBlocksEndEarly);

}  // namespace qt
