// The VST 2 editor in a host window that is larger than the rectangle the editor gives: the host adds
// a fixed allowance to every size it is asked for (Ardour's window for a VST 2 editor does). On an X
// server of the test's own, the test is the host's UI thread.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/vst2/Vst2Interface.h"
#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

using namespace std::chrono_literals;

// A bound on the wait for the editor's idle calls that only a broken build reaches.
constexpr auto kSafety = 20s;
constexpr int kAllowance = 6;

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

Size SizeOf(Display* display, Window window) {
  Window root = 0;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0) return {};
  return {static_cast<int>(width), static_cast<int>(height)};
}

// Our window: the only child of the host's.
Window ChildOf(Display* display, Window parent) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window child = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) != 0 && count == 1) child = children[0];
  if (children != nullptr) XFree(children);
  return child;
}

TEST_F(Vst2LibraryTest, AHostWindowLargerThanTheEditorIsAskedToFitItAndTheEditorShowsWhole) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XMapWindow(display, host);
  XSync(display, False);

  auto instance = NewOpenInstance();
  ASSERT_NE(instance, nullptr);
  // Every size the editor asks for gets the host's allowance, as its first did.
  instance->SetHostCallHook([display, host](const Vst2Instance::HostCall& call) {
    if (call.opcode != vst2::kHostSizeWindow) return;
    XResizeWindow(display, host, static_cast<unsigned>(call.index), static_cast<unsigned>(call.value + kAllowance));
    XSync(display, False);
  });
  ASSERT_EQ(instance->Dispatch(vst2::kOpEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{host})), 1);
  vst2::EditorRect* rect = nullptr;
  ASSERT_EQ(instance->Dispatch(vst2::kOpEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  const Size asked{rect->right - rect->left, rect->bottom - rect->top};
  XResizeWindow(display, host, static_cast<unsigned>(asked.width), static_cast<unsigned>(asked.height + kAllowance));
  XSync(display, False);

  const Window editor = ChildOf(display, host);
  ASSERT_NE(editor, 0u);
  const auto giveUp = std::chrono::steady_clock::now() + kSafety;
  while (SizeOf(display, host) != SizeOf(display, editor) && std::chrono::steady_clock::now() < giveUp) {
    instance->Dispatch(vst2::kOpEditIdle);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(SizeOf(display, host), asked) << "the host's window takes the editor's size";
  EXPECT_EQ(SizeOf(display, editor), asked) << "and the editor keeps it";
  const auto fits = instance->HostCalls(vst2::kHostSizeWindow);
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].thread, std::this_thread::get_id());

  instance->Dispatch(vst2::kOpEditClose);
  instance.reset();
  XDestroyWindow(display, host);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace qt::host
