#pragma once

#include <X11/Xlib.h>

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "tools/host/EditorFrame.h"

namespace qt::host {

// A host's top-level X11 window for one plug-in's editor view, with the frame and run loop the view
// is given. The thread that makes it is the host's UI thread. The window is made at the origin of
// the screen, so window and screen coordinates are the same.
class EditorHost {
 public:
  EditorHost(Display* display, Steinberg::Vst::IEditController& controller, int width, int height);
  ~EditorHost();
  EditorHost(const EditorHost&) = delete;
  EditorHost& operator=(const EditorHost&) = delete;

  // createView("editor"), the frame, then attached to the window; false when any is refused.
  bool Open();
  // removed, then the host's reference released.
  void Close();
  // The host's window goes while the view may still be attached to it.
  void DestroyWindow();

  Window HostWindow() const { return mWindow; }
  EditorFrame& Frame() { return mFrame; }
  Steinberg::IPlugView* View() const { return mView; }

 private:
  Display* mDisplay;
  Steinberg::Vst::IEditController& mController;
  Window mWindow = 0;
  EditorFrame mFrame;
  Steinberg::IPlugView* mView = nullptr;
};

}  // namespace qt::host
