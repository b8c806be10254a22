#pragma once

#include <string>
#include <vector>

#include "platform/framework/WebViewEditorDelegate.h"
#include "platform/webview/RecordingWebView.h"

namespace qt::test {

// Opens the plug-in's editor on a recording web view, the calling thread standing for the editor
// thread; the plug-in owns the view until its editor closes.
RecordingWebView& OpenRecordedEditor(WebViewEditorDelegate& plugin);

// The scripts run in the page so far, in order, without the other requests.
std::vector<std::string> Scripts(const RecordingWebView& view);

}  // namespace qt::test
