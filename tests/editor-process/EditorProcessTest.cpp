// The editor process as the plug-in side meets it: started through ProcessWebView inside an X11
// window of the test's own, on the test's own X server.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/EditorLoop.h"
#include "platform/framework/WebViewEditorDelegate.h"
#include "platform/webview/ProcessWebView.h"
#include "platform/webview/X11ChildWindow.h"
#include "tests/support/ProcessTree.h"
#include "tests/support/X11Probe.h"
#include "tests/webview/WebViewEventLog.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qt {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kEditorName[] = "qtrelix-editor";
constexpr WindowSize kParentSize{800, 500};
// ProcessWebView kills a process that has not ended this long after its end of input.
constexpr std::chrono::milliseconds kKillGrace{1000};

// Posts, from inside its own script, the order in which the scripts of its document ran, and a
// text that needs escaping.
constexpr char kProbePage[] = R"(<!doctype html><html><body style="margin:0;background:#1c6ed4"><script>
order.push('page');
IPlugSendMsg({msg: 'SAMFUI', msgTag: 102, ctrlTag: -1, order, text: 'é€ "q"\n'});
</script></body></html>)";
constexpr char kOrderScript[] = "window.order = ['document script'];";

std::string FileText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Sends this process's standard error, which the editor process shares, to a file while it lives,
// then passes it on.
class StderrCapture {
 public:
  StderrCapture() : mSaved(dup(STDERR_FILENO)) {
    std::FILE* file = std::tmpfile();
    mFile = file;
    dup2(fileno(file), STDERR_FILENO);
  }
  ~StderrCapture() {
    dup2(mSaved, STDERR_FILENO);
    close(mSaved);
    std::cerr << Text();
    std::fclose(mFile);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string Text() const {
    std::string text;
    std::rewind(mFile);
    for (int c = std::fgetc(mFile); c != EOF; c = std::fgetc(mFile)) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  int mSaved;
  std::FILE* mFile = nullptr;
};

class EditorProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mX = XOpenDisplay(nullptr);
    ASSERT_NE(mX, nullptr);
    mParent = NewParent();
  }

  void TearDown() override {
    mView.reset();
    if (mX != nullptr) XCloseDisplay(mX);
  }

  Window NewParent() {
    const Window parent = XCreateSimpleWindow(mX, DefaultRootWindow(mX), 0, 0, kParentSize.width,
                                              kParentSize.height, 0, 0, 0);
    XMapWindow(mX, parent);
    XSync(mX, False);
    return parent;
  }

  // A host window with a 32-bit visual that has alpha, as compositing hosts make; 0 when the server
  // offers none (Xvfb does, through its Composite extension).
  Window NewArgbParent() {
    XVisualInfo argb{};
    if (XMatchVisualInfo(mX, DefaultScreen(mX), 32, TrueColor, &argb) == 0) return 0;
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(mX, DefaultRootWindow(mX), argb.visual, AllocNone);
    const Window parent = XCreateWindow(mX, DefaultRootWindow(mX), 0, 0, kParentSize.width, kParentSize.height, 0,
                                        argb.depth, InputOutput, argb.visual,
                                        CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    XMapWindow(mX, parent);
    XSync(mX, False);
    return parent;
  }

  // Opens an editor with the bridge's document scripts and the order recorder, the way the
  // framework opens one.
  void Open(std::uint64_t parent, WindowSize size) {
    mView = std::make_unique<ProcessWebView>(mEvents, PostTo(mLoop), ChildCommand{QT_EDITOR_PROCESS, {}},
                                             WebViewWindow{.parent = parent, .width = size.width, .height = size.height});
    mView->AddDocumentScript(WebViewEditorDelegate::kPostMessageScript);
    mView->AddDocumentScript(WebViewEditorDelegate::kNoContextMenuScript);
    mView->AddDocumentScript(kOrderScript);
  }

  bool TurnUntilEntries(std::size_t count) {
    return TurnUntil(mLoop, [&] { return mEvents.entries.size() >= count; });
  }

  ::testing::AssertionResult TurnUntilEntry(const std::string& entry) {
    if (TurnUntil(mLoop, [&] { return std::ranges::find(mEvents.entries, entry) != mEvents.entries.end(); })) {
      return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "no \"" << entry << "\" among:";
    for (const std::string& seen : mEvents.entries) failure << "\n  " << seen.substr(0, 200);
    return failure;
  }

  bool PollUntil(const std::function<bool()>& done) {
    return WaitUntil(done, [&] { mLoop.AdvanceBy(std::chrono::milliseconds(1)); });
  }

  Display* mX = nullptr;
  Window mParent = 0;
  EditorLoop mLoop;
  WebViewEventLog mEvents;
  std::unique_ptr<ProcessWebView> mView;
};

TEST_F(EditorProcessTest, DocumentScriptsRunFirstMessagesArriveAsJsonAndScriptsRunInOrder) {
  Open(mParent, kParentSize);
  mView->LoadPageFromString(kProbePage);
  constexpr int kScripts = 20;
  std::string order = R"("document script","page")";
  for (int i = 0; i < kScripts; ++i) {
    mView->EvaluateJavaScript("order.push(" + std::to_string(i) + ")");
    order.append(",").append(std::to_string(i));
  }
  mView->EvaluateJavaScript("IPlugSendMsg({order})");
  // Scripts run as top-level scripts: their declarations are globals for the scripts after them.
  mView->EvaluateJavaScript("let evaluated = 1; function declared() { return 2; }");
  mView->EvaluateJavaScript("IPlugSendMsg({sum: evaluated + declared()})");
  // Scripts issued after a load run in the new document, which runs the document scripts again.
  mView->LoadPageFromString("<script>order.push('second page')</script>");
  mView->EvaluateJavaScript("IPlugSendMsg({order})");

  const std::vector<std::string> expected{
      R"(message {"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"order":["document script","page"],"text":"é€ \"q\"\n"})",
      "navigated",
      R"(message {"order":[)" + order + "]}",
      R"(message {"sum":3})",
      "navigated",
      R"(message {"order":["document script","second page"]})",
  };
  ASSERT_TRUE(TurnUntilEntries(expected.size()));
  mLoop.AdvanceBy(std::chrono::milliseconds(50));
  EXPECT_EQ(mEvents.entries, expected);
}

TEST_F(EditorProcessTest, TheEditorFillsItsParentFollowsItsSizeAndShowsThePage) {
  Open(mParent, {600, 400});
  // A small page first: on a busy machine the editor may not be reading yet when the whole page
  // would fill the socket, and the plug-in side gives up on a process that takes no bytes.
  mView->LoadPageFromString(kProbePage);
  ASSERT_TRUE(TurnUntilEntry("navigated"));
  mEvents = {};
  mView->LoadPageFromString(FileText(QT_EDITOR_HTML));
  ASSERT_TRUE(TurnUntilEntry("navigated"));

  Window editor = 0;
  ASSERT_TRUE(PollUntil([&] {
    const std::vector<Window> children = ChildWindows(mX, mParent);
    editor = children.size() == 1 ? children[0] : 0;
    return editor != 0 && IsShown(mX, editor) && SizeOf(mX, editor) == kParentSize;
  })) << ChildWindows(mX, mParent).size() << " windows in the parent, the editor's shown: " << IsShown(mX, editor)
      << ", " << SizeOf(mX, editor).width << "x" << SizeOf(mX, editor).height;
  // A host that speaks XEmbed finds the editor's window ready for its focus messages.
  EXPECT_TRUE(HasProperty(mX, editor, "_XEMBED_INFO"));

  for (const WindowSize size : {WindowSize{1000, 640}, WindowSize{420, 300}}) {
    XResizeWindow(mX, mParent, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    XSync(mX, False);
    EXPECT_TRUE(PollUntil([&] { return SizeOf(mX, editor) == size; }))
        << size.width << "x" << size.height << " asked, " << SizeOf(mX, editor).width << "x"
        << SizeOf(mX, editor).height << " shown";
  }
  // The page's controls, texts and meters: far more than the one colour of an empty window.
  EXPECT_TRUE(PollUntil([&] { return DistinctColours(mX, mParent, 64) >= 64; }));
}

// The plug-in's window inside the host's takes the host window's depth and visual; the editor
// process inside it shows the page.
TEST_F(EditorProcessTest, InAHostWindowWithAnArgbVisualTheEditorShowsThePage) {
  const Window parent = NewArgbParent();
  ASSERT_NE(parent, 0u) << "no 32-bit visual on the test's X server";
  const std::unique_ptr<X11ChildWindow> window = X11ChildWindow::Create(parent, kParentSize.width, kParentSize.height);
  ASSERT_NE(window, nullptr);
  XWindowAttributes made{};
  ASSERT_NE(XGetWindowAttributes(mX, window->Id(), &made), 0);
  EXPECT_EQ(made.depth, 32);

  Open(window->Id(), kParentSize);
  mView->LoadPageFromString(kProbePage);
  ASSERT_TRUE(TurnUntilEntry("navigated"));
  // The page's blue, read from the editor's own window inside ours.
  EXPECT_TRUE(PollUntil([&] {
    const std::vector<Window> editor = ChildWindows(mX, window->Id());
    if (editor.size() != 1) return false;
    const WindowImage image = CaptureWindow(mX, editor[0]);
    return !image.pixels.empty() && image.At(image.width / 2, image.height / 2) == 0x1c6ed4;
  }));
}

TEST_F(EditorProcessTest, WithoutAParentTheEditorIsATopLevelWindowThatTakesItsSize) {
  Open(0, {640, 400});
  mView->LoadPageFromString(kProbePage);
  ASSERT_TRUE(TurnUntilEntry("navigated"));
  const pid_t editor = ChildNamed(getpid(), kEditorName);
  Window window = 0;
  ASSERT_TRUE(PollUntil([&] { return (window = TopLevelOf(mX, editor)) != 0; }));
  EXPECT_TRUE(PollUntil([&] { return SizeOf(mX, window) == WindowSize{640, 400}; }));
  mView->SetSize(720, 450);
  EXPECT_TRUE(PollUntil([&] { return SizeOf(mX, window) == WindowSize{720, 450}; }));
}

// The host keeps the keyboard focus on its own window; its number boxes still take typing.
TEST_F(EditorProcessTest, AClickIntoTheEditorTakesTheKeyboardAndLeavingOrEscapeGivesItBack) {
  Open(mParent, kParentSize);
  mView->LoadPageFromString(R"(<input id="box" style="position:absolute;left:0;top:0;width:200px;height:40px">
<script>
window.addEventListener('focus', () => IPlugSendMsg({active: true}));
box.addEventListener('focus', () => IPlugSendMsg({focused: true}));
box.addEventListener('input', () => IPlugSendMsg({value: box.value}));
</script>)");
  ASSERT_TRUE(TurnUntilEntry("navigated"));
  ASSERT_TRUE(PollUntil([&] { return DistinctColours(mX, mParent, 2) >= 2; })) << "the page is shown";
  XSetInputFocus(mX, mParent, RevertToParent, CurrentTime);
  XSync(mX, False);

  const auto focus = [&] {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(mX, &window, &revert);
    return window;
  };
  const auto pointerTo = [&](int x, int y) {
    XTestFakeMotionEvent(mX, -1, x, y, CurrentTime);
    XSync(mX, False);
  };
  const auto type = [&](KeySym key) {
    const KeyCode code = XKeysymToKeycode(mX, key);
    XTestFakeKeyEvent(mX, code, True, CurrentTime);
    XTestFakeKeyEvent(mX, code, False, CurrentTime);
    XSync(mX, False);
  };
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "pointer leaving");
    mEvents = {};
    // Each round clicks elsewhere: two quick clicks on one spot are a double click, which selects
    // the box's text.
    pointerTo(byEscape ? 150 : 100, 20);
    XTestFakeButtonEvent(mX, 1, True, CurrentTime);
    XTestFakeButtonEvent(mX, 1, False, CurrentTime);
    XSync(mX, False);
    ASSERT_TRUE(PollUntil([&] { return focus() != mParent; })) << "the click takes the focus";
    // The page takes the click in its own time; a key typed before could overtake it. The box
    // keeps the page's focus from the first round, so the second waits for the page's window only.
    ASSERT_TRUE(TurnUntilEntry(R"(message {"active":true})"));
    ASSERT_TRUE(byEscape || TurnUntilEntry(R"(message {"focused":true})"));
    type(XK_4);
    ASSERT_TRUE(TurnUntilEntry(byEscape ? R"(message {"value":"44"})" : R"(message {"value":"4"})"));
    if (byEscape) {
      type(XK_Escape);
    } else {
      pointerTo(kParentSize.width + 100, kParentSize.height + 100);
    }
    EXPECT_TRUE(PollUntil([&] { return focus() == mParent; })) << "the host has the focus back";
  }
}

// Closing the session is the plug-in side's end of input; a host may destroy its window first.
TEST_F(EditorProcessTest, TheEditorAndItsHelpersEndWithTheSessionQuietlyEvenWithoutTheirWindow) {
  for (const bool parentDestroyedFirst : {false, true}) {
    SCOPED_TRACE(parentDestroyedFirst ? "parent destroyed first" : "session closed");
    mEvents = {};
    const StderrCapture errors;
    Open(mParent, kParentSize);
    mView->LoadPageFromString(kProbePage);
    ASSERT_TRUE(TurnUntilEntry("navigated"));
    const pid_t editor = ChildNamed(getpid(), kEditorName);
    ASSERT_GT(editor, 0);
    const std::vector<pid_t> helpers = ChildrenOf(editor);
    EXPECT_FALSE(helpers.empty()) << "WebKit's web and network processes";

    if (parentDestroyedFirst) {
      XDestroyWindow(mX, mParent);
      XSync(mX, False);
      mView->EvaluateJavaScript("IPlugSendMsg({still: 'there'})");
      // The editor goes with its window; the plug-in side learns it as the end of the session.
      ASSERT_TRUE(TurnUntilEntry("closed"));
      mParent = NewParent();
    }
    const auto closing = std::chrono::steady_clock::now();
    mView.reset();
    // Any longer and ProcessWebView would have had to kill it.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, kKillGrace);
    EXPECT_TRUE(IsGone(editor)) << "the editor process is reaped";
    for (const pid_t helper : helpers) EXPECT_TRUE(IsGone(helper)) << "helper " << helper;
    // Nothing from the toolkit: no X error, no window it calls lost.
    for (const char* domain : {"Gdk-", "Gtk-"}) EXPECT_THAT(errors.Text(), Not(HasSubstr(domain)));
  }
}

}  // namespace
}  // namespace qt
