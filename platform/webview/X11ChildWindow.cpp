#include "platform/webview/X11ChildWindow.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace qt {

namespace {

std::uint32_t Side(int pixels) { return static_cast<std::uint32_t>(std::clamp(pixels, 1, 65535)); }

// A reply that xcb allocated.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using Freed = std::unique_ptr<Reply, FreeReply>;

const xcb_screen_t* ScreenWithRoot(const xcb_setup_t* setup, xcb_window_t root) {
  for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem != 0; xcb_screen_next(&screen)) {
    if (screen.data->root == root) return screen.data;
  }
  return nullptr;
}

const xcb_visualtype_t* FindVisual(const xcb_screen_t& screen, xcb_visualid_t id) {
  for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem != 0;
       xcb_depth_next(&depth)) {
    for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem != 0;
         xcb_visualtype_next(&visual)) {
      if (visual.data->visual_id == id) return visual.data;
    }
  }
  return nullptr;
}

// Black at full opacity: in a visual with alpha (a 32-bit ARGB window) the alpha bits are those
// outside the colour masks, and a pixel of 0 would be transparent.
std::uint32_t OpaqueBlack(const xcb_visualtype_t& visual, std::uint8_t depth) {
  const std::uint32_t pixelBits = depth >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << depth) - 1;
  return pixelBits & ~(visual.red_mask | visual.green_mask | visual.blue_mask);
}

}  // namespace

struct X11ChildWindow::Connection {
  explicit Connection(xcb_connection_t* connection) : handle(connection) {}
  ~Connection() { xcb_disconnect(handle); }
  xcb_connection_t* handle;
};

// The window takes the parent's depth and visual, with a colormap and border of its own: X refuses
// a child whose depth, visual or inherited colormap does not match its parent's (a host window with
// a 32-bit ARGB visual under a 24-bit root).
std::unique_ptr<X11ChildWindow> X11ChildWindow::Create(std::uint32_t parent, int width, int height) {
  if (parent == 0) return nullptr;
  auto connection = std::make_unique<Connection>(xcb_connect(nullptr, nullptr));
  xcb_connection_t* c = connection->handle;
  if (xcb_connection_has_error(c) != 0) return nullptr;
  const Freed<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, parent), nullptr));
  const Freed<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, parent), nullptr));
  if (!attributes || !geometry) return nullptr;  // no such parent
  const xcb_screen_t* screen = ScreenWithRoot(xcb_get_setup(c), geometry->root);
  const xcb_visualtype_t* visual = screen != nullptr ? FindVisual(*screen, attributes->visual) : nullptr;
  if (visual == nullptr) return nullptr;

  xcb_colormap_t colormap = screen->default_colormap;
  std::uint32_t background = screen->black_pixel;
  if (visual->visual_id != screen->root_visual) {
    colormap = xcb_generate_id(c);  // the server frees it with our connection
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual->visual_id);
    background = OpaqueBlack(*visual, geometry->depth);
  }
  const xcb_window_t window = xcb_generate_id(c);
  // In the order of their mask bits.
  const std::uint32_t values[] = {background, 0, colormap};
  const xcb_void_cookie_t created = xcb_create_window_checked(
      c, geometry->depth, window, parent, 0, 0, static_cast<std::uint16_t>(Side(width)),
      static_cast<std::uint16_t>(Side(height)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual->visual_id,
      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
  if (xcb_generic_error_t* error = xcb_request_check(c, created)) {
    std::free(error);  // the parent went meanwhile
    return nullptr;
  }
  xcb_map_window(c, window);
  // The host's resizes of its window reach this connection (other clients' masks are their own),
  // from before this returns: a resize the host makes afterwards is never missed.
  const std::uint32_t parentEvents[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, parent, XCB_CW_EVENT_MASK, parentEvents)));
  return std::unique_ptr<X11ChildWindow>(new X11ChildWindow(std::move(connection), parent, window,
                                                            {geometry->width, geometry->height}, {width, height}));
}

X11ChildWindow::X11ChildWindow(std::unique_ptr<Connection> connection, std::uint32_t parent, std::uint32_t window,
                               Size parentSize, Size size)
    : mConnection(std::move(connection)), mParent(parent), mWindow(window), mParentSize(parentSize), mToldSize(size) {}

std::optional<X11ChildWindow::Size> X11ChildWindow::ParentResized() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection->handle)) {
    if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (configure->window == mParent) mParentSize = {configure->width, configure->height};
    }
    std::free(event);
  }
  if (mParentSize == mToldSize) return std::nullopt;
  mToldSize = mParentSize;
  return mParentSize;
}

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
