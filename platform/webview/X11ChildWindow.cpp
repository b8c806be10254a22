#include "platform/webview/X11ChildWindow.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace qt {

namespace {

std::uint32_t Side(int pixels) { return static_cast<std::uint32_t>(std::clamp(pixels, 1, 65535)); }

}  // namespace

struct X11ChildWindow::Connection {
  explicit Connection(xcb_connection_t* connection) : handle(connection) {}
  ~Connection() { xcb_disconnect(handle); }
  xcb_connection_t* handle;
};

std::unique_ptr<X11ChildWindow> X11ChildWindow::Create(std::uint32_t parent, int width, int height) {
  if (parent == 0) return nullptr;
  auto connection = std::make_unique<Connection>(xcb_connect(nullptr, nullptr));
  xcb_connection_t* c = connection->handle;
  if (xcb_connection_has_error(c) != 0) return nullptr;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (screen == nullptr) return nullptr;

  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->black_pixel};
  const xcb_void_cookie_t created =
      xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, static_cast<std::uint16_t>(Side(width)),
                                static_cast<std::uint16_t>(Side(height)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                screen->root_visual, XCB_CW_BACK_PIXEL, values);
  if (xcb_generic_error_t* error = xcb_request_check(c, created)) {
    std::free(error);  // no such parent
    return nullptr;
  }
  xcb_map_window(c, window);
  xcb_flush(c);
  return std::unique_ptr<X11ChildWindow>(new X11ChildWindow(std::move(connection), window));
}

X11ChildWindow::X11ChildWindow(std::unique_ptr<Connection> connection, std::uint32_t window)
    : mConnection(std::move(connection)), mWindow(window) {}

X11ChildWindow::~X11ChildWindow() {
  // The host may have destroyed its window, and ours with it: the request then fails harmlessly.
  xcb_destroy_window(mConnection->handle, mWindow);
  xcb_flush(mConnection->handle);
}

void X11ChildWindow::Resize(int width, int height) {
  const std::uint32_t values[] = {Side(width), Side(height)};
  xcb_configure_window(mConnection->handle, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(mConnection->handle);
}

}  // namespace qt
