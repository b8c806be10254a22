#pragma once

#include "platform/framework/WebViewEditorDelegate.h"

namespace qt {

// The tags of messages between the effect and its page.
enum EditorMsgTag : int {
  kMsgTagResize = -99,                // page to plug-in: {"x": width, "y": height}
  kMsgTagPlugInfo = -2,               // plug-in to page: the plug-in information
  kMsgTagParamInfo = WebViewEditorDelegate::kParamDescriptionMsgTag,  // a parameter description
  kMsgTagTransferCurve = 90,          // plug-in to page: 100 curve values
  kMsgTagLoadFactoryPreset = 100,     // page to plug-in: a factory preset's name
  kMsgTagLoadUserPreset = 101,        // page to plug-in: a user preset's name
  kMsgTagSaveUserPreset = 102,        // page to plug-in: the name for a new user preset
  kMsgTagUserPresetList = 200,        // plug-in to page: the user preset names
  kMsgTagPreferences = 999,           // page to plug-in: {"dark": "0", "1" or "2"}
};

// The control tags of the meter values the page shows.
enum MeterCtrlTag : int {
  kCtrlTagInputMeterL = 100,  // dBFS, floor -60
  kCtrlTagInputMeterR = 101,
  kCtrlTagOutputMeterL = 102,
  kCtrlTagOutputMeterR = 103,
  kCtrlTagGainReduction = 104,  // dB, 0 or positive
};

}  // namespace qt
