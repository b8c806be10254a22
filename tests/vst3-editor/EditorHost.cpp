/*
 * Keeps an X11 top-level window and at most one editor view embedded in it. The constructor
 * creates and maps the window. Open makes the view, gives it the frame and attaches it to the
 * window's id. Close detaches and releases the view, and DestroyWindow removes the window. The
 * destructor runs Close before DestroyWindow, so the view leaves before its parent window goes.
 */
#include "tests/vst3-editor/EditorHost.h"

#include <cstdint>

namespace qt::host {

using namespace Steinberg;

EditorHost::EditorHost(Display* display, Vst::IEditController& controller, int width, int height)
    : mDisplay(display),
      mController(controller),
      mFrame([this](int newWidth, int newHeight) {
        // After DestroyWindow, mWindow is 0, so resize requests from a view that is still attached
        // are ignored.
        if (mWindow == 0) return;
        XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(newWidth), static_cast<unsigned>(newHeight));
        XSync(mDisplay, False);
      }) {
  mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
}

EditorHost::~EditorHost() {
  Close();
  DestroyWindow();
}

bool EditorHost::Open() {
  // A second Open while a view exists returns false.
  if (mView != nullptr) return false;
  mView = mController.createView(Vst::ViewType::kEditor);
  if (mView == nullptr) return false;
  // X11 embedding passes the window id as the parent pointer, widened through uintptr_t.
  const auto parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(mWindow));
  // If setFrame fails, attached is never called, but mView stays set, so Close still releases it.
  return mView->setFrame(&mFrame) == kResultOk && mView->attached(parent, kPlatformTypeX11EmbedWindowID) == kResultOk;
}

void EditorHost::Close() {
  if (mView == nullptr) return;
  mView->removed();
  // The frame is cleared after removed, so the view stops calling the host.
  mView->setFrame(nullptr);
  mView->release();
  mView = nullptr;
}

void EditorHost::DestroyWindow() {
  if (mWindow == 0) return;
  XDestroyWindow(mDisplay, mWindow);
  XSync(mDisplay, False);
  mWindow = 0;
}

}  // namespace qt::host
