// The editor in the host's window: our window inside the host's X11 window, into which the editor
// process embeds the page. Host UI thread.
#include <cstdint>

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
  if (mEditorWindow || parent == nullptr || !EditorCanOpen()) return false;
  const auto parentWindow = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(parent));
  mEditorWindow = X11ChildWindow::Create(parentWindow, EditorWidth(), EditorHeight());
  if (!mEditorWindow) return false;
  // From now on the host's UI thread calls the editor's idle, which makes what our editor thread asks.
  mHostCalls.SetHostCallsOnUiThread(true);
  OpenEditorInWindow(mEditorWindow->Id());
  return true;
}

void IPlugVST2::CloseEditorWindow() {
  if (!mEditorWindow) return;
  PostToEditor([this] { CloseEditor(); });
  mHostCalls.SetHostCallsOnUiThread(false);
  mHostCalls.RunQueued();  // what is left is still for this editor's host
  mHostCalls.EndOpenEdits();  // a drag the page could not finish
  mEditorWindow.reset();
}

}  // namespace qt
