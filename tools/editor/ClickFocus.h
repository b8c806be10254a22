#pragma once

#include <gtk/gtk.h>

namespace qt {

// Keyboard input for an editor inside a host window. Hosts may keep the X input focus on their own
// window, so the editor's text fields would never see a key: a click into the content takes the
// input focus, and the pointer leaving the content or Escape hands it back to where it was.
class ClickFocus {
 public:
  ClickFocus(GtkWidget* window, GtkWidget* content);
  ~ClickFocus();
  ClickFocus(const ClickFocus&) = delete;
  ClickFocus& operator=(const ClickFocus&) = delete;

 private:
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  void Take(guint32 time);
  void GiveBack(guint32 time);

  GtkWidget* mWindow;
  GtkWidget* mContent;
  unsigned long mReturnTo = 0;
  bool mHolding = false;
};

}  // namespace qt
