// The VST 3 library's editor view in a real X11 host window: the test is the host. Its thread is the
// host's UI thread and runs the frame's run loop; the page is driven with XTEST's pointer and keys at
// the places the page's layout (editor/page) gives its controls at 1080 x 720.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// gtest first: Xlib's macros would break its names.
#include "tests/vst3/Vst3BundleFixture.h"

#include "platform/vst3/Vst3Text.h"
#include "platform/webview/ChildProcess.h"
#include "platform/webview/UniqueFd.h"
#include "tests/support/ProcessTree.h"
#include "tests/support/X11Probe.h"
#include "tests/vst3-editor/EditorHost.h"
#include "tests/vst3/WellFormedEdits.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qt::host {
namespace {

using namespace Steinberg;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using EditCall = ComponentHandler::EditCall;

constexpr char kEditorName[] = "qtrelix-editor";
constexpr Vst::ParamID kLinkCeiling = 5;
constexpr int kWidth = 1080;
constexpr int kHeight = 720;
// Opening loads WebKit: slow on a busy machine.
constexpr auto kOpening = 20s;
// A control's answer to the pointer or keys, or the page's to the host.
constexpr auto kAnswer = 5s;
// The editor process ends within about a second of a close or of its host's end; the tests record
// how long it took (editor_gone_ms) and wait for the end itself only up to this bound.
constexpr auto kGone = 20s;

// The curve's colour (transfer-chart.js) and the accent of the resize handle (page-logic.js).
constexpr std::uint32_t kCurveColour = 0xff43cd;
constexpr std::uint32_t kAccentColour = 0xffcd43;

struct Region {
  int x, y, width, height;
};
// Where the page puts its controls in a 1080 x 720 window.
constexpr Region kPositiveCeilingFader{253, 153, 60, 152};
constexpr Region kNegativeCeilingFader{253, 372, 60, 152};
constexpr Region kInputBox{25, 486, 44, 27};
constexpr Region kDeltaSwitch{999, 545, 42, 19};
constexpr Region kResizeHandle{kWidth - 48, kHeight - 48, 48, 48};

int CountNear(const WindowImage& image, std::uint32_t colour, Region region) {
  const auto near = [](std::uint32_t a, std::uint32_t b, int shift) {
    return std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) <= 24;
  };
  int count = 0;
  for (int y = region.y; y < std::min(region.y + region.height, image.height); ++y) {
    for (int x = region.x; x < std::min(region.x + region.width, image.width); ++x) {
      const std::uint32_t pixel = image.At(x, y);
      count += near(pixel, colour, 16) && near(pixel, colour, 8) && near(pixel, colour, 0);
    }
  }
  return count;
}

int CountDifferent(const WindowImage& a, const WindowImage& b, Region region) {
  int count = 0;
  for (int y = region.y; y < region.y + region.height; ++y) {
    for (int x = region.x; x < region.x + region.width; ++x) count += a.At(x, y) != b.At(x, y);
  }
  return count;
}

// Writes down how long the editor process and its helpers took to end since `from`.
void RecordGone(Clock::time_point from) {
  ::testing::Test::RecordProperty(
      "editor_gone_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count()));
}

bool WaitFor(const std::function<bool()>& done, Clock::duration timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Whether the edits of `id` are well formed and all on the UI thread (the calling thread).
::testing::AssertionResult WellFormedOnUiThread(const std::vector<ComponentHandler::Edit>& edits, Vst::ParamID id) {
  return WellFormedEdits(edits, id, std::this_thread::get_id());
}

int CountOf(const std::vector<ComponentHandler::Edit>& edits, Vst::ParamID id, EditCall call) {
  return static_cast<int>(std::count_if(edits.begin(), edits.end(),
                                        [&](const ComponentHandler::Edit& edit) { return edit.id == id && edit.call == call; }));
}

std::optional<double> LastValue(const std::vector<ComponentHandler::Edit>& edits, Vst::ParamID id) {
  std::optional<double> value;
  for (const ComponentHandler::Edit& edit : edits) {
    if (edit.id == id && edit.call == EditCall::kPerform) value = edit.value;
  }
  return value;
}

class Vst3EditorViewTest : public Vst3BundleTest {
 protected:
  void SetUp() override {
    mX = XOpenDisplay(nullptr);
    ASSERT_NE(mX, nullptr);
    mInstance = NewPreparedInstance(2);
    ASSERT_NE(mInstance, nullptr);
    mHost = std::make_unique<EditorHost>(mX, *mInstance->Controller(), kWidth, kHeight);
  }

  void TearDown() override {
    mHost.reset();
    mInstance.reset();
    if (mX != nullptr) XCloseDisplay(mX);
  }

  Vst::IEditController& Controller() { return *mInstance->Controller(); }
  EditorFrame& Frame() { return mHost->Frame(); }
  WindowImage Capture() { return CaptureWindow(mX, mHost->HostWindow()); }

  // Runs the host's loop until the page shows its values' curve: the curve comes after every
  // other message of the opening, and the page runs them in order.
  ::testing::AssertionResult OpenAndWaitForPage() {
    if (!mHost->Open()) return ::testing::AssertionFailure() << "the view did not open";
    const Clock::time_point end = Clock::now() + kOpening;
    while (Clock::now() < end) {
      Frame().RunFor(100ms);
      const WindowImage image = Capture();
      if (CountNear(image, kCurveColour, {0, 0, image.width, image.height}) >= 200) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no curve on the page after " << kOpening.count() << " s";
  }

  void SaveScreenshot(const std::string& name) {
    std::filesystem::create_directories(QT_ARTIFACTS);
    const std::string path = (std::filesystem::path(QT_ARTIFACTS) / name).string();
    EXPECT_TRUE(WritePng(Capture(), path)) << path;
  }

  // Real pointer and key events; the loop runs between them, as between a user's moves.
  void PointerTo(int x, int y) {
    XTestFakeMotionEvent(mX, -1, x, y, CurrentTime);
    XSync(mX, False);
    Frame().RunFor(30ms);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(mX, 1, down ? True : False, CurrentTime);
    XSync(mX, False);
    Frame().RunFor(30ms);
  }
  void Drag(int fromX, int fromY, int toX, int toY, int steps, std::chrono::milliseconds between) {
    PointerTo(fromX, fromY);
    Button(true);
    for (int step = 1; step <= steps; ++step) {
      PointerTo(fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps);
      Frame().RunFor(between);
    }
    Button(false);
  }
  void Type(KeySym key) {
    const KeyCode code = XKeysymToKeycode(mX, key);
    XTestFakeKeyEvent(mX, code, True, CurrentTime);
    XTestFakeKeyEvent(mX, code, False, CurrentTime);
    XSync(mX, False);
    Frame().RunFor(30ms);
  }

  // Runs the loop until the host has heard a gesture of every one of `ids` end, and has set back
  // what it stores of them (a host that echoes): the page's end of a drag or an entry comes after
  // its values, so by then everything of it has reached the host.
  std::vector<ComponentHandler::Edit> EditsOnceEnded(std::initializer_list<Vst::ParamID> ids) {
    const auto ended = [&] {
      const auto edits = mInstance->Handler().Edits();
      for (const Vst::ParamID id : ids) {
        const auto last = std::find_if(edits.rbegin(), edits.rend(), [id](const auto& edit) { return edit.id == id; });
        if (last == edits.rend() || last->call != EditCall::kEnd) return false;
      }
      return !mInstance->Handler().EchoesPending();
    };
    EXPECT_TRUE(Frame().RunUntil(ended, kAnswer)) << "the host heard no end of the gestures";
    return mInstance->Handler().Edits();
  }

  // Clicks "Delta", then runs the loop, busy or not, until the controller holds the switch's new
  // value: the page, its process and our editor thread keep order, so by then all the page sent
  // before has reached the plug-in. Pointer input only, which the page takes in the order given.
  ::testing::AssertionResult ToggleDeltaAndWaitForIt() {
    const double toggled = Controller().getParamNormalized(kDelta) < 0.5 ? 1.0 : 0.0;
    PointerTo(kDeltaSwitch.x + kDeltaSwitch.width / 2, kDeltaSwitch.y + kDeltaSwitch.height / 2);
    Button(true);
    Button(false);
    if (Frame().RunUntil([&] { return Controller().getParamNormalized(kDelta) == toggled; }, kAnswer)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the controller's Delta is not " << toggled;
  }

  Display* mX = nullptr;
  std::unique_ptr<PluginInstance> mInstance;
  std::unique_ptr<EditorHost> mHost;
};

TEST_F(Vst3EditorViewTest, ThePageOpensWholeInTheHostWindowAndClosingEndsTheEditor) {
  mHost->Open();
  ViewRect size;
  ASSERT_EQ(mHost->View()->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), kWidth);
  EXPECT_EQ(size.getHeight(), kHeight);
  EXPECT_EQ(mHost->View()->canResize(), kResultFalse);
  mHost->Close();

  for (const int opening : {1, 2}) {
    SCOPED_TRACE(opening);
    ASSERT_TRUE(OpenAndWaitForPage());
    const std::vector<Window> views = ChildWindows(mX, mHost->HostWindow());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(SizeOf(mX, views[0]), (WindowSize{kWidth, kHeight}));
    EXPECT_GT(Frame().Registrations(), 0u) << "the view listens to the host's run loop";
    if (opening == 1) SaveScreenshot("vst3-editor-host-window.png");
    // Values, texts, meters and curve; the resize handle shows the page's far corner in the window.
    EXPECT_GE(DistinctColours(mX, mHost->HostWindow(), 256), 256);
    EXPECT_GE(CountNear(Capture(), kAccentColour, kResizeHandle), 300);

    const pid_t editor = ChildNamed(getpid(), kEditorName);
    ASSERT_GT(editor, 0);
    const std::vector<pid_t> helpers = ChildrenOf(editor);
    EXPECT_FALSE(helpers.empty()) << "WebKit's web and network processes";
    const Clock::time_point closing = Clock::now();
    mHost->Close();
    EXPECT_TRUE(WaitFor([&] { return IsGone(editor); }, kGone));
    for (const pid_t helper : helpers) EXPECT_TRUE(WaitFor([&] { return IsGone(helper); }, kGone)) << helper;
    RecordGone(closing);
    EXPECT_EQ(Frame().Registrations(), 0u);
    EXPECT_TRUE(ChildWindows(mX, mHost->HostWindow()).empty());
  }
}

TEST_F(Vst3EditorViewTest, DraggingPositiveCeilingWithTheLinkOnEditsBothCeilingsOnTheUiThreadAndTheAudioFollows) {
  Controller().setParamNormalized(kLinkCeiling, 1.0);
  ParameterChanges link;
  link.Add(kLinkCeiling, 0, 1.0);
  Planar block(2, kMaxBlock);
  ASSERT_EQ(mInstance->Process(block.Pointers(), block.Pointers(), kMaxBlock, &link, nullptr), kResultOk);
  ASSERT_TRUE(OpenAndWaitForPage());
  const WindowImage before = Capture();
  mInstance->Handler().Clear();

  // Down 40 % of the fader's height, from 0 dB: about -12 dB.
  const int x = kPositiveCeilingFader.x + kPositiveCeilingFader.width / 2;
  const int y = kPositiveCeilingFader.y + 40;
  Drag(x, y, x, y + kPositiveCeilingFader.height * 2 / 5, 10, 20ms);
  const auto edits = EditsOnceEnded({kPositiveCeiling, kNegativeCeiling});
  EXPECT_TRUE(WellFormedOnUiThread(edits, kPositiveCeiling));
  EXPECT_TRUE(WellFormedOnUiThread(edits, kNegativeCeiling));
  // One drag, one edit of many values; the follower's edit is one as well.
  EXPECT_EQ(CountOf(edits, kPositiveCeiling, EditCall::kBegin), 1);
  EXPECT_EQ(CountOf(edits, kNegativeCeiling, EditCall::kBegin), 1);
  EXPECT_GE(CountOf(edits, kPositiveCeiling, EditCall::kPerform), 3);
  const auto positive = LastValue(edits, kPositiveCeiling);
  ASSERT_TRUE(positive.has_value());
  EXPECT_GT(*positive, 0.3);
  EXPECT_LT(*positive, 0.9);
  EXPECT_NEAR(LastValue(edits, kNegativeCeiling).value_or(-1.0), *positive, 1e-9);
  EXPECT_NEAR(Controller().getParamNormalized(kPositiveCeiling), *positive, 1e-9);
  EXPECT_NEAR(Controller().getParamNormalized(kNegativeCeiling), *positive, 1e-9);
  // The page moved the follower's handle too.
  EXPECT_GT(CountDifferent(before, Capture(), kNegativeCeilingFader), 100);

  // The host hands the edits to the processor with the next blocks: full-scale DC of either sign
  // comes out at the ceilings.
  ParameterChanges changes;
  changes.Add(kPositiveCeiling, 0, *positive);
  changes.Add(kNegativeCeiling, 0, *positive);
  const double ceiling = std::pow(10.0, Controller().normalizedParamToPlain(kPositiveCeiling, *positive) / 20.0);
  for (int i = 0; i < 8; ++i) {
    Planar in(2, kMaxBlock);
    in.samples[0].assign(kMaxBlock, 1.0);
    in.samples[1].assign(kMaxBlock, -1.0);
    ASSERT_EQ(mInstance->Process(in.Pointers(), block.Pointers(), kMaxBlock, i == 0 ? &changes : nullptr, nullptr),
              kResultOk);
  }
  EXPECT_NEAR(block.samples[0].back(), ceiling, 1e-3);
  EXPECT_NEAR(block.samples[1].back(), -ceiling, 1e-3);

  // The host closes the view in the middle of a drag: the edit the page began is ended.
  mInstance->Handler().Clear();
  PointerTo(x, y + 30);
  Button(true);
  PointerTo(x, y + 50);
  Frame().RunUntil([&] { return CountOf(mInstance->Handler().Edits(), kPositiveCeiling, EditCall::kPerform) > 0; },
                   kAnswer);
  mHost->Close();
  Button(false);
  EXPECT_TRUE(WellFormedOnUiThread(mInstance->Handler().Edits(), kPositiveCeiling));
  EXPECT_TRUE(WellFormedOnUiThread(mInstance->Handler().Edits(), kNegativeCeiling));
}

// A host that keeps values as floats sets every value it was told back on the controller, late,
// as JUCE-based hosts do. Dragging "+ Ceiling" with its link on is one gesture of each ceiling all
// the same, never nested, whether the host's UI thread keeps up or is busy and runs everything late.
TEST_F(Vst3EditorViewTest, AHostThatSetsBackWhatItWasToldHearsOneGesturePerCeilingPerDrag) {
  Controller().setParamNormalized(kLinkCeiling, 1.0);
  mInstance->Handler().EchoValuesAsFloatsTo(&Controller());
  Frame().SetIdle([this] { mInstance->Handler().RunEchoes(); });
  ASSERT_TRUE(OpenAndWaitForPage());
  const int x = kPositiveCeilingFader.x + kPositiveCeilingFader.width / 2;
  const int y = kPositiveCeilingFader.y + 30;
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "the host's UI thread is busy through the drag" : "the host keeps up");
    mInstance->Handler().Clear();
    Frame().SetBusy(busy);
    Drag(x, y, x, y + 30, 10, 20ms);
    // A switch that moves neither ceiling; the second case turns it back.
    ASSERT_TRUE(ToggleDeltaAndWaitForIt());
    // Busy, the host has heard nothing of the drag yet: all of it comes late, at once.
    if (busy) {
      EXPECT_TRUE(mInstance->Handler().Edits().empty());
    }
    Frame().SetBusy(false);
    const auto edits = EditsOnceEnded({kPositiveCeiling, kNegativeCeiling});
    for (const Vst::ParamID id : {kPositiveCeiling, kNegativeCeiling}) {
      EXPECT_TRUE(WellFormedOnUiThread(edits, id));
      EXPECT_EQ(CountOf(edits, id, EditCall::kBegin), 1) << id;
      // What the host keeps, the float of what it was told last, is the plug-in's value.
      EXPECT_NEAR(Controller().getParamNormalized(id), LastValue(edits, id).value_or(-1.0), 1e-7) << id;
    }
  }
  Frame().SetIdle({});
  mInstance->Handler().EchoValuesAsFloatsTo(nullptr);
}

TEST_F(Vst3EditorViewTest, TypingIntoTheInputBoxEditsInput) {
  ASSERT_TRUE(OpenAndWaitForPage());
  mInstance->Handler().Clear();
  PointerTo(kInputBox.x + kInputBox.width / 2, kInputBox.y + kInputBox.height / 2);
  Button(true);
  Button(false);
  // The page takes the click (it selects the box's text) before the keys: input comes in order.
  for (const KeySym key : {XK_minus, XK_3, XK_Return}) Type(key);

  const auto edits = EditsOnceEnded({kInput});
  EXPECT_TRUE(WellFormedOnUiThread(edits, kInput));
  const auto input = LastValue(edits, kInput);
  ASSERT_TRUE(input.has_value());
  EXPECT_NEAR(Controller().normalizedParamToPlain(kInput, *input), -3.0, 1e-9);
  Vst::String128 text{};
  ASSERT_EQ(Controller().getParamStringByValue(kInput, *input, text), kResultOk);
  EXPECT_EQ(vst3::ToUtf8(text, std::size(text)).rfind("-3", 0), 0u) << vst3::ToUtf8(text, std::size(text));
}

TEST_F(Vst3EditorViewTest, AHostChangeMovesThePagesControls) {
  ASSERT_TRUE(OpenAndWaitForPage());
  const WindowImage before = Capture();
  // As a host: the controller, the processor with the next block, and what the block reports back
  // to the controller. -30 dB puts the handle at the bottom; the link moves - Ceiling with it.
  Controller().setParamNormalized(kPositiveCeiling, 0.0);
  ParameterChanges changes;
  changes.Add(kPositiveCeiling, 0, 0.0);
  ParameterChanges reported;
  Planar block(2, kMaxBlock);
  ASSERT_EQ(mInstance->Process(block.Pointers(), block.Pointers(), kMaxBlock, &changes, &reported), kResultOk);
  Vst::ParamValue follower = -1.0;
  ASSERT_TRUE(reported.LastValue(kNegativeCeiling, follower));
  EXPECT_EQ(follower, 0.0);
  Controller().setParamNormalized(kNegativeCeiling, follower);

  EXPECT_TRUE(Frame().RunUntil([&] {
    const WindowImage now = Capture();
    return CountDifferent(before, now, kPositiveCeilingFader) > 200 &&
           CountDifferent(before, now, kNegativeCeilingFader) > 200;
  }, kAnswer));
  Frame().RunFor(300ms);  // the curve's next drawing
  SaveScreenshot("vst3-editor-host-change.png");
}

// The audio thread notices the latency change; the host hears of it on its UI thread.
TEST_F(Vst3EditorViewTest, ALatencyChangeReachesTheHostOnItsUiThread) {
  ASSERT_TRUE(OpenAndWaitForPage());
  mInstance->Handler().Clear();
  ParameterChanges changes;
  changes.Add(kOversampling, 0, 0.0);  // "None"
  std::thread audio([&] {
    Planar block(2, kMaxBlock);
    mInstance->Process(block.Pointers(), block.Pointers(), kMaxBlock, &changes, nullptr);
  });
  audio.join();
  EXPECT_TRUE(Frame().RunUntil([&] { return !mInstance->Handler().Restarts().empty(); }, kAnswer));
  for (const ComponentHandler::Restart& restart : mInstance->Handler().Restarts()) {
    EXPECT_EQ(restart.flags & Vst::kLatencyChanged, Vst::kLatencyChanged);
    EXPECT_EQ(restart.thread, std::this_thread::get_id());
  }
}

TEST_F(Vst3EditorViewTest, TheResizeHandleAsksTheFrameForTheSizeUnderThePointer) {
  ASSERT_TRUE(OpenAndWaitForPage());
  // The page keeps its 3:2 ratio and asks at most once per 100 ms, counted from its last request:
  // each step waits until the host got the request of the one before, and then longer than that.
  const int x = kResizeHandle.x + kResizeHandle.width / 2;
  const int y = kResizeHandle.y + kResizeHandle.height / 2;
  PointerTo(x, y);
  Button(true);
  constexpr int kSteps = 6;
  for (int step = 1; step <= kSteps; ++step) {
    const std::size_t asked = Frame().Resizes().size();
    PointerTo(x + (900 - x) * step / kSteps, y);
    ASSERT_TRUE(Frame().RunUntil([&] { return Frame().Resizes().size() > asked; }, kAnswer)) << step;
    Frame().RunFor(150ms);
  }
  Button(false);
  ASSERT_FALSE(Frame().Resizes().empty());
  EXPECT_EQ(Frame().Resizes().back().width, 900);
  EXPECT_EQ(Frame().Resizes().back().height, 600);
  for (const EditorFrame::Resize& resize : Frame().Resizes()) EXPECT_EQ(resize.thread, std::this_thread::get_id());
  // The host's window took the size, and the view's window its own.
  EXPECT_EQ(SizeOf(mX, mHost->HostWindow()), (WindowSize{900, 600}));
  const std::vector<Window> views = ChildWindows(mX, mHost->HostWindow());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(Frame().RunUntil([&] { return SizeOf(mX, views[0]) == WindowSize{900, 600}; }, kAnswer));
}

TEST_F(Vst3EditorViewTest, DestroyingTheHostWindowUnderTheViewEndsTheEditorAndProcessingGoesOn) {
  ASSERT_TRUE(OpenAndWaitForPage());
  const pid_t editor = ChildNamed(getpid(), kEditorName);
  ASSERT_GT(editor, 0);
  const Clock::time_point destroying = Clock::now();
  mHost->DestroyWindow();
  EXPECT_TRUE(Frame().RunUntil([&] { return IsGone(editor); }, kGone));
  RecordGone(destroying);
  for (int i = 0; i < 4; ++i) {
    Planar in(2, kMaxBlock, 0.5);
    Planar out(2, kMaxBlock);
    ASSERT_EQ(mInstance->Process(in.Pointers(), out.Pointers(), kMaxBlock, nullptr, nullptr), kResultOk);
    if (i == 3) {
      EXPECT_NE(out.samples[0].back(), 0.0);
    }
  }
  mHost->Close();

  // The instance opens its editor again in a new window.
  mHost = std::make_unique<EditorHost>(mX, Controller(), kWidth, kHeight);
  EXPECT_TRUE(OpenAndWaitForPage());
}

// The editor process's socket is its only tie to a host: when the host dies, the end of input ends it.
TEST_F(Vst3EditorViewTest, KillingTheHostEndsItsEditor) {
  // Orphans come to this process, so that it can tell a finished editor from one still running.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const UniqueFd readEnd(ends[0]);
  pid_t host = -1;
  {
    const UniqueFd writeEnd(ends[1]);
    host = SpawnChild({QT_KILLED_HOST, {QT_VST3_BUNDLE}}, writeEnd.Get(), 3, {});
  }
  ASSERT_GT(host, 0);
  std::string window;
  char digit = 0;
  pollfd readable{readEnd.Get(), POLLIN, 0};
  while (poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(kOpening).count())) == 1 &&
         read(readEnd.Get(), &digit, 1) == 1 && digit != '\n') {
    window.push_back(digit);
  }
  ASSERT_FALSE(window.empty()) << "the host opened no view";
  const Window hostWindow = std::stoul(window);

  pid_t editor = -1;
  EXPECT_TRUE(WaitFor([&] {
    editor = ChildNamed(host, kEditorName);
    const WindowImage image = CaptureWindow(mX, hostWindow);
    return editor > 0 && CountNear(image, kCurveColour, {0, 0, image.width, image.height}) >= 200;
  }, kOpening)) << "the page did not open in the host's window";
  const std::vector<pid_t> helpers = editor > 0 ? ChildrenOf(editor) : std::vector<pid_t>{};

  kill(host, SIGKILL);
  const Clock::time_point killed = Clock::now();
  ReapChild(host, 1s);
  const auto reaped = [](pid_t process) {
    int status = 0;
    return waitpid(process, &status, WNOHANG) == process || IsGone(process);
  };
  if (editor > 0) {
    EXPECT_TRUE(WaitFor([&] { return reaped(editor); }, kGone));
    RecordGone(killed);
  }
  // The helpers end with the editor; reaped here, so that no zombie stays.
  for (const pid_t helper : helpers) EXPECT_TRUE(WaitFor([&] { return reaped(helper); }, 5s)) << helper;
  if (editor > 0 && !reaped(editor)) ReapChild(editor, 0ms);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace qt::host
