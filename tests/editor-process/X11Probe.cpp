/*
 * Small Xlib queries that let the editor-process tests watch windows from outside: geometry and
 * mapping, the window tree, properties, the top-level window carrying a given process id, and a
 * rough colour count of a window's contents. Each turns a failed X request into an empty or zero
 * result instead of an error, so callers can poll them until a wanted state appears.
 */
#include "tests/editor-process/X11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <set>

namespace qt {

WindowSize SizeOf(Display* display, Window window) {
  XWindowAttributes attributes{};
  // A failed request, for example on a destroyed window, gives an empty WindowSize.
  if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
  return {attributes.width, attributes.height};
}

bool IsShown(Display* display, Window window) {
  XWindowAttributes attributes{};
  // In Xlib, IsViewable also requires every ancestor to be mapped, so a window inside an unmapped
  // parent counts as not shown.
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::vector<Window> ChildWindows(Display* display, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return result;
  // XQueryTree lists children in stacking order, bottom first; the list is copied before Xlib's
  // array is freed.
  result.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return result;
}

bool HasProperty(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom property = XInternAtom(display, name, False);
  // Reads at most 16 units of any type. A missing property still returns Success but with type
  // None, so the type decides presence.
  const bool read = XGetWindowProperty(display, window, property, 0, 16, False, AnyPropertyType, &type, &format,
                                       &items, &after, &data) == Success;
  if (data != nullptr) XFree(data);
  return read && type != None;
}

Window TopLevelOf(Display* display, long pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  // Only the root's direct children are searched, so a window placed under a reparenting window
  // manager's frame is not found.
  for (const Window window : ChildWindows(display, DefaultRootWindow(display))) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) != Success) {
      continue;
    }
    // Xlib returns 32-bit format properties as an array of long, hence the read through a long.
    const bool ours = data != nullptr && items == 1 && *reinterpret_cast<const long*>(data) == pid;
    if (data != nullptr) XFree(data);
    if (ours && IsShown(display, window)) return window;
  }
  return 0;
}

// Samples every second pixel of every second row. After each row it stops once enough colours are
// counted, so the result is only exact while it stays below enough.
int DistinctColours(Display* display, Window window, int enough) {
  const WindowSize size = SizeOf(display, window);
  if (size.width == 0 || size.height == 0) return 0;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  std::set<unsigned long> colours;
  for (int y = 0; y < size.height && static_cast<int>(colours.size()) < enough; y += 2) {
    for (int x = 0; x < size.width; x += 2) colours.insert(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return static_cast<int>(colours.size());
}

}  // namespace qt
