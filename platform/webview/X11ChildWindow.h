#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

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

  using Size = std::pair<int, int>;  // width, height

  std::uint32_t Id() const { return mWindow; }
  void Resize(int width, int height);
  // The parent's size, when it differs from the window's size at its making or from the size this
  // last returned (hosts that add room of their own around the size asked for). Never blocks.
  std::optional<Size> ParentResized();

 private:
  struct Connection;
  X11ChildWindow(std::unique_ptr<Connection> connection, std::uint32_t parent, std::uint32_t window, Size parentSize,
                 Size size);

  std::unique_ptr<Connection> mConnection;
  std::uint32_t mParent;
  std::uint32_t mWindow;
  Size mParentSize;  // as its last resize left it
  Size mToldSize;
};

}  // namespace qt
