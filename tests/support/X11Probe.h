#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qt {

// What the tests read of windows through their own X connection. Xlib's macros stay in the files
// that include this header.
struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

WindowSize SizeOf(Display* display, Window window);
bool IsShown(Display* display, Window window);
std::vector<Window> ChildWindows(Display* display, Window window);
bool HasProperty(Display* display, Window window, const char* name);
// The top-level window that the process `pid` shows (its _NET_WM_PID); 0 when there is none.
Window TopLevelOf(Display* display, long pid);
// How many different pixel values the window shows, counted up to `enough`: a blank window has one.
int DistinctColours(Display* display, Window window, int enough);

// A window's pixels as 0xRRGGBB, row after row; empty when the window cannot be read.
struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
WindowImage CaptureWindow(Display* display, Window window);
// Writes an 8-bit RGB PNG file; false when it cannot.
bool WritePng(const WindowImage& image, const std::string& path);

}  // namespace qt
