// The editor in the host's window: our window inside the host's X11 window, into which the editor
// process embeds the page. Host UI thread.
#include <cstdint>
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

// What the page changed reaches the host here, and a drag it could not finish ends.
void IPlugVST2::CloseEditorWindow() {
  if (!std::exchange(mEditorOnHost, false)) return;
  CloseEditorOnHost(mHostCalls);
  mEditorWindow.reset();
}

}  // namespace qt
