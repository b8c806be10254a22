#include "tools/editor/ClickFocus.h"

#include <X11/Xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

namespace qt {
namespace {

// XEmbed messages (freedesktop.org XEmbed protocol), which GtkPlug takes as its window's activation
// and focus: the X input focus alone leaves a GtkPlug inactive, and an inactive page takes no keys.
constexpr long kXEmbedWindowActivate = 1;
constexpr long kXEmbedWindowDeactivate = 2;
constexpr long kXEmbedFocusIn = 4;
constexpr long kXEmbedFocusOut = 5;
constexpr long kXEmbedFocusCurrent = 0;

void SendXEmbed(Display* display, Window window, long message, long detail, guint32 time) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_XEMBED", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = time;
  event.xclient.data.l[1] = message;
  event.xclient.data.l[2] = detail;
  XSendEvent(display, window, False, NoEventMask, &event);
}

}  // namespace

ClickFocus::ClickFocus(GtkWidget* window, GtkWidget* content) : mWindow(window), mContent(content) {
  // Connected ahead of the widgets' own handlers, which may end the event's way.
  g_signal_connect(mContent, "button-press-event", G_CALLBACK(&ClickFocus::OnButtonPress), this);
  g_signal_connect(mContent, "leave-notify-event", G_CALLBACK(&ClickFocus::OnLeave), this);
  g_signal_connect(mWindow, "key-press-event", G_CALLBACK(&ClickFocus::OnKeyPress), this);
}

ClickFocus::~ClickFocus() {
  g_signal_handlers_disconnect_by_data(mContent, this);
  g_signal_handlers_disconnect_by_data(mWindow, this);
}

gboolean ClickFocus::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  static_cast<ClickFocus*>(self)->Take(event->time);
  return FALSE;
}

// Crossings into a child window or caused by a grab (an open drop-down list) keep the focus.
gboolean ClickFocus::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  if (event->detail != GDK_NOTIFY_INFERIOR && event->mode == GDK_CROSSING_NORMAL) {
    static_cast<ClickFocus*>(self)->GiveBack(event->time);
  }
  return FALSE;
}

gboolean ClickFocus::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  if (event->keyval == GDK_KEY_Escape) static_cast<ClickFocus*>(self)->GiveBack(event->time);
  return FALSE;
}

void ClickFocus::Take(guint32 time) {
  GdkWindow* window = gtk_widget_get_window(mWindow);
  if (window == nullptr) return;
  GdkDisplay* display = gdk_window_get_display(window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const Window own = GDK_WINDOW_XID(window);
  Window focus = 0;
  int revert = 0;
  gdk_x11_display_error_trap_push(display);
  XGetInputFocus(xdisplay, &focus, &revert);
  if (focus != own) {
    mReturnTo = focus;
    XSetInputFocus(xdisplay, own, RevertToParent, time);
    SendXEmbed(xdisplay, own, kXEmbedWindowActivate, 0, time);
    SendXEmbed(xdisplay, own, kXEmbedFocusIn, kXEmbedFocusCurrent, time);
    mHolding = true;
  }
  gdk_x11_display_error_trap_pop_ignored(display);
}

void ClickFocus::GiveBack(guint32 time) {
  if (!mHolding) return;
  mHolding = false;
  GdkWindow* window = gtk_widget_get_window(mWindow);
  if (window == nullptr) return;
  GdkDisplay* display = gdk_window_get_display(window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const Window own = GDK_WINDOW_XID(window);
  // The window that had the focus may be gone by now: the X server then refuses, which is fine.
  gdk_x11_display_error_trap_push(display);
  SendXEmbed(xdisplay, own, kXEmbedFocusOut, 0, time);
  SendXEmbed(xdisplay, own, kXEmbedWindowDeactivate, 0, time);
  XSetInputFocus(xdisplay, mReturnTo != None ? mReturnTo : PointerRoot, RevertToParent, time);
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace qt
