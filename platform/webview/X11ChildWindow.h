#pragma once

#include <cstdint>
#include <memory>

namespace qt {

// A plain X11 window of ours inside the host's window, on a connection of its own. The editor
// process embeds itself into this window, not into the host's: a host may adopt whatever window a
// plug-in puts directly into its own (resize it, move it to the root on close), and this is the one
// it then adopts.
class X11ChildWindow {
 public:
  // The window inside parent at (0, 0), mapped; null when the display cannot be reached or the
  // parent does not exist.
  static std::unique_ptr<X11ChildWindow> Create(std::uint32_t parent, int width, int height);
  ~X11ChildWindow();
  X11ChildWindow(const X11ChildWindow&) = delete;
  X11ChildWindow& operator=(const X11ChildWindow&) = delete;

  std::uint32_t Id() const { return mWindow; }
  void Resize(int width, int height);

 private:
  struct Connection;
  X11ChildWindow(std::unique_ptr<Connection> connection, std::uint32_t window);

  std::unique_ptr<Connection> mConnection;
  std::uint32_t mWindow;
};

}  // namespace qt
