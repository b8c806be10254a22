/*
 * Reads window state through the caller's X connection: attributes for size and visibility, the
 * window tree for children and top levels, properties by name, and pixels through XGetImage.
 * DistinctColours and CaptureWindow both size their image from SizeOf and give an empty result for
 * a window that cannot be read. CaptureWindow converts each pixel to 0xRRGGBB through the image's
 * colour masks. WritePng writes such an image as 8-bit RGB, using libpng's setjmp error path.
 */
#include "tests/support/X11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <png.h>

#include <bit>
#include <cstdio>
#include <set>

namespace qt {

WindowSize SizeOf(Display* display, Window window) {
  XWindowAttributes attributes{};
  // A failed query gives a 0×0 size, which the capture functions treat as unreadable.
  if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
  return {attributes.width, attributes.height};
}

bool IsShown(Display* display, Window window) {
  XWindowAttributes attributes{};
  // IsViewable requires the window and all its ancestors to be mapped, so a mapped child of an
  // unmapped parent counts as not shown.
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::vector<Window> ChildWindows(Display* display, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  // On failure the result stays empty; on success the children come in stacking order, bottom
  // first.
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return result;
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
  // With False the atom is created if absent; a property the window never set reads back with type
  // None, which returns false.
  const Atom property = XInternAtom(display, name, False);
  const bool read = XGetWindowProperty(display, window, property, 0, 16, False, AnyPropertyType, &type, &format,
                                       &items, &after, &data) == Success;
  if (data != nullptr) XFree(data);
  return read && type != None;
}

Window TopLevelOf(Display* display, long pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  // Only direct children of the root are checked, so a window that has been reparented into
  // another window is not found here.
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
    // Xlib hands 32-bit properties back as an array of long, so the single item is read as one
    // long.
    const bool ours = data != nullptr && items == 1 && *reinterpret_cast<const long*>(data) == pid;
    if (data != nullptr) XFree(data);
    if (ours && IsShown(display, window)) return window;
  }
  return 0;
}

int DistinctColours(Display* display, Window window, int enough) {
  const WindowSize size = SizeOf(display, window);
  if (size.width == 0 || size.height == 0) return 0;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  std::set<unsigned long> colours;
  // Samples every second pixel in both directions and stops checking only between rows, so the
  // count can pass enough by up to one row's worth.
  for (int y = 0; y < size.height && static_cast<int>(colours.size()) < enough; y += 2) {
    for (int x = 0; x < size.width; x += 2) colours.insert(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return static_cast<int>(colours.size());
}

namespace {

std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask reads the channel as 0, which also avoids shifting by countr_zero(0).
  if (mask == 0) return 0;
  // Scales the masked field to 0..255: for mask 0xF800 the shift is 11 and the maximum 31, so a
  // field of 31 gives 255 and one of 16 gives 131.
  const auto value = (pixel & mask) >> std::countr_zero(mask);
  const auto maximum = mask >> std::countr_zero(mask);
  return static_cast<std::uint32_t>(value * 255 / maximum);
}

}  // namespace

WindowImage CaptureWindow(Display* display, Window window) {
  const WindowSize size = SizeOf(display, window);
  if (size.width == 0 || size.height == 0) return {};
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  WindowImage result{size.width, size.height, {}};
  result.pixels.reserve(static_cast<std::size_t>(size.width) * size.height);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Red goes to bits 16..23, green to 8..15 and blue to 0..7, matching At and WritePng.
      result.pixels.push_back(Channel(pixel, image->red_mask) << 16 | Channel(pixel, image->green_mask) << 8 |
                              Channel(pixel, image->blue_mask));
    }
  }
  XDestroyImage(image);
  return result;
}

bool WritePng(const WindowImage& image, const std::string& path) {
  if (image.pixels.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
  // Set after setjmp and read after a possible longjmp, so it must be volatile to keep its value.
  volatile bool written = false;  // read after a longjmp from libpng
  // libpng reports an error by jumping back here with a nonzero return, skipping the rest, so
  // written stays false.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t pixel = image.At(x, y);
        // Unpacks 0xRRGGBB into three bytes per pixel in R, G, B order, as PNG_COLOR_TYPE_RGB
        // expects.
        row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // The file is closed on every path after opening; a failed close also reports false, since
  // buffered data may not have reached the disk.
  return std::fclose(file) == 0 && written;
}

}  // namespace qt
