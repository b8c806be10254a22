// The editor in the host's window: our window inside the host's X11 window, into which the editor
// process embeds the page. Host UI thread.
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/vst2/IPlugVST2.h"
#include "platform/webview/X11ChildWindow.h"

namespace qt {

std::intptr_t IPlugVST2::GetEditorRect(void* ptr) {
  if (ptr == nullptr) return 0;
  mEditorRect = {.top = 0,
                 .left = 0,
                 .bottom = static_cast<std::int16_t>(EditorHeight()),
                 .right = static_cast<std::int16_t>(EditorWidth())};
  *static_cast<vst2::EditorRect**>(ptr) = &mEditorRect;
  return 1;
}

// Fails, opening nothing, when the editor process cannot run here or the window cannot be made.
bool IPlugVST2::OpenEditorWindow(void* parent) {
  if (mEditorOnHost || parent == nullptr) return false;
  const auto parentWindow = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(parent));
  MakeWebView make = MakeWebViewFor(parentWindow, EditorWidth(), EditorHeight());
  if (!make) return false;
  mEditorOnHost = true;
  mHostWindowFit = HostWindowFit::kNone;
  // From now on the host's UI thread calls the editor's idle, which makes what our editor thread asks.
  mHostCalls.OpenEditor(/*hostCallsBackOnUiThread=*/true);
  PostToEditor([this, make = std::move(make)] { OpenEditor(make); });
  return true;
}

IPlugVST2::MakeWebView IPlugVST2::MakeWebViewFor(std::uint32_t parent, int width, int height) {
  if (!EditorCanOpen()) return {};
  mEditorWindow = X11ChildWindow::Create(parent, width, height);
  if (!mEditorWindow) return {};
  return EditorProcessWebView(mEditorWindow->Id());
}

// Ardour makes its window for a VST 2 editor a fixed 40 px taller than the rectangle asked for, to
// hold its own bar, which takes less: the window it hands us is larger than the page by the rest,
// shown black under the page. Asking it for the page less that surplus makes the window fit. Our
// window keeps the page's size: a host that takes a resize of our window for the editor's size
// (Ardour does) would add its allowance again at every step. A host that then gives less than the
// page is asked for the page again, and left as it is.
void IPlugVST2::FollowHostWindow() {
  if (!mEditorOnHost || !mEditorWindow || mHostWindowFit == HostWindowFit::kSettled) return;
  const std::optional<X11ChildWindow::Size> parent = mEditorWindow->ParentResized();
  if (!parent) return;
  const int width = EditorWidth();
  const int height = EditorHeight();
  const int extraWidth = parent->first - width;
  const int extraHeight = parent->second - height;
  if (mHostWindowFit == HostWindowFit::kAsked) {
    if (extraWidth < 0 || extraHeight < 0) CallHost(vst2::kHostSizeWindow, width, height);
    mHostWindowFit = HostWindowFit::kSettled;
    return;
  }
  // Nothing to take back, or more than a host's bar: a window still being made, or the host's own.
  const bool allowance = extraWidth >= 0 && extraHeight >= 0 && extraWidth + extraHeight > 0 &&
                         extraWidth <= kMostHostAllowance && extraHeight <= kMostHostAllowance;
  if (!allowance) return;
  mHostWindowFit = HostWindowFit::kAsked;
  CallHost(vst2::kHostSizeWindow, width - extraWidth, height - extraHeight);
}

// What the page changed reaches the host here, and a drag it could not finish ends.
void IPlugVST2::CloseEditorWindow() {
  if (!std::exchange(mEditorOnHost, false)) return;
  CloseEditorOnHost();
  mEditorWindow.reset();
}

}  // namespace qt
