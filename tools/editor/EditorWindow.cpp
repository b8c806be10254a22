#include "tools/editor/EditorWindow.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtkx.h>

#include <algorithm>
#include <utility>

namespace qt {
namespace {

constexpr char kTitle[] = "QuorvaTrelix";

Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

int Side(int pixels) { return std::max(pixels, 1); }

}  // namespace

EditorWindow::EditorWindow(std::uint64_t parent, int width, int height, GtkWidget* content,
                           std::function<void()> onClosed)
    : mOnClosed(std::move(onClosed)) {
  if (parent != 0) {
    Embed(static_cast<unsigned long>(parent), width, height, content);
    return;
  }
  mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(mWindow), kTitle);
  gtk_window_set_default_size(GTK_WINDOW(mWindow), Side(width), Side(height));
  gtk_container_add(GTK_CONTAINER(mWindow), content);
  g_signal_connect(mWindow, "destroy", G_CALLBACK(&EditorWindow::OnDestroyed), this);
  gtk_widget_show_all(mWindow);
}

// The parent's size wins over the one asked for: the host sizes its window, the editor fills it.
void EditorWindow::Embed(unsigned long parent, int width, int height, GtkWidget* content) {
  Display* display = XDisplay();
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  XWindowAttributes attributes;
  gdk_x11_display_error_trap_push(gdkDisplay);
  const bool exists = XGetWindowAttributes(display, parent, &attributes) != 0;
  if (exists) XSelectInput(display, parent, attributes.your_event_mask | StructureNotifyMask);
  if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0 || !exists) return;
  if (attributes.width > 1 && attributes.height > 1) {
    width = attributes.width;
    height = attributes.height;
  }
  mParent = parent;
  gdk_window_add_filter(nullptr, &EditorWindow::FilterWindowEvents, this);

  mWindow = gtk_plug_new(parent);
  gtk_window_set_default_size(GTK_WINDOW(mWindow), Side(width), Side(height));
  gtk_container_add(GTK_CONTAINER(mWindow), content);
  g_signal_connect(mWindow, "destroy", G_CALLBACK(&EditorWindow::OnDestroyed), this);
  gtk_widget_show_all(mWindow);
  mOwnWindow = GDK_WINDOW_XID(gtk_widget_get_window(mWindow));
  gdk_x11_display_error_trap_push(gdkDisplay);
  XMapWindow(display, mOwnWindow);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  mFocus = std::make_unique<ClickFocus>(mWindow, content);
}

EditorWindow::~EditorWindow() {
  if (mParent != 0) gdk_window_remove_filter(nullptr, &EditorWindow::FilterWindowEvents, this);
  mFocus.reset();
  if (mWindow != nullptr) {
    g_signal_handlers_disconnect_by_data(mWindow, this);
    gtk_widget_destroy(mWindow);
  }
}

// Inside a parent the window is resized the way a window manager would, from outside: GTK takes
// the new size as given. Its own resizing waits for answers that a parent without a window manager
// may never match and can fall back to the first size.
void EditorWindow::Resize(int width, int height) {
  if (mWindow == nullptr) return;
  if (GTK_IS_PLUG(mWindow)) {
    gdk_window_resize(gtk_widget_get_window(mWindow), Side(width), Side(height));
  } else {
    gtk_window_resize(GTK_WINDOW(mWindow), Side(width), Side(height));
  }
}

// The parent's destruction takes the editor's window with it, whose news comes first: the window
// is let go here, before GDK would call its loss unexpected.
GdkFilterReturn EditorWindow::FilterWindowEvents(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* window = static_cast<EditorWindow*>(self);
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == DestroyNotify && window->mOwnWindow != 0 && event->xdestroywindow.window == window->mOwnWindow) {
    window->mOwnWindow = 0;
    if (window->mWindow != nullptr) gtk_widget_destroy(window->mWindow);
    return GDK_FILTER_REMOVE;
  }
  if (event->type == ConfigureNotify && event->xconfigure.window == window->mParent) {
    window->Resize(event->xconfigure.width, event->xconfigure.height);
  } else if (event->type == DestroyNotify && event->xdestroywindow.window == window->mParent) {
    window->mParent = 0;
    gdk_window_remove_filter(nullptr, &EditorWindow::FilterWindowEvents, window);
    if (window->mWindow != nullptr) gtk_widget_destroy(window->mWindow);
  }
  return GDK_FILTER_CONTINUE;
}

void EditorWindow::OnDestroyed(GtkWidget*, gpointer self) {
  auto* window = static_cast<EditorWindow*>(self);
  window->mFocus.reset();
  window->mWindow = nullptr;
  if (std::function<void()> onClosed = std::exchange(window->mOnClosed, nullptr)) onClosed();
}

}  // namespace qt
