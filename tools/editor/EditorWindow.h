#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "tools/editor/ClickFocus.h"

namespace qt {

// The window that shows the editor. Inside a host's X11 window it is a GtkPlug that maps itself
// (such parents do not speak XEmbed) and follows the parent's size; without one (parent 0) it is a
// top-level window. onClosed runs once when the window goes: the parent was destroyed, or the user
// closed the top-level window.
class EditorWindow {
 public:
  // Nothing is created when the parent window does not exist; Opened() tells.
  EditorWindow(std::uint64_t parent, int width, int height, GtkWidget* content, std::function<void()> onClosed);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  bool Opened() const { return mWindow != nullptr; }
  void Resize(int width, int height);

 private:
  void Embed(unsigned long parent, int width, int height, GtkWidget* content);
  static GdkFilterReturn FilterWindowEvents(GdkXEvent* xevent, GdkEvent*, gpointer self);
  static void OnDestroyed(GtkWidget*, gpointer self);

  GtkWidget* mWindow = nullptr;
  unsigned long mParent = 0;
  unsigned long mOwnWindow = 0;
  std::function<void()> mOnClosed;
  std::unique_ptr<ClickFocus> mFocus;
};

}  // namespace qt
