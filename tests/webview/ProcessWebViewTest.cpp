#include "platform/webview/ProcessWebView.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/webview/EditorProcessLocation.h"
#include "tests/webview/WebViewEventLog.h"

namespace qt {
namespace {

using Json = nlohmann::json;
using Op = WebViewCommand::Op;
using namespace std::string_literals;

constexpr WebViewWindow kWindow{.parent = 0x2a00007, .width = 1080, .height = 720};

ChildCommand FakeEnd(const char* mode) { return {QT_FAKE_WEBVIEW_END, {mode}}; }

// The fake end's echo of a command: the command's own line, posted back.
std::string Echo(const WebViewCommand& command) {
  const std::string line = EncodeCommand(command);
  return "message " + line.substr(0, line.size() - 1);
}

// The start-up facts that the fake end posts first.
Json StartFacts(const std::string& entry) {
  EXPECT_EQ(entry.rfind("message {\"descriptors\"", 0), 0u) << entry;
  return Json::parse(entry.substr(entry.find('{')));
}

class ProcessWebViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<ProcessWebView> Open(const ChildCommand& command) {
    return std::make_unique<ProcessWebView>(mEvents, PostTo(mLoop), command, kWindow);
  }

  bool TurnUntilEntries(std::size_t count) {
    return TurnUntil(mLoop, [&] { return mEvents.entries.size() >= count; });
  }

  EditorLoop mLoop;
  WebViewEventLog mEvents;
};

TEST_F(ProcessWebViewTest, CommandsReachThePageInOrderAndReportsComeOnTheEditorThread) {
  auto view = Open(FakeEnd("echo"));
  const std::vector<WebViewCommand> sent{
      {.op = Op::kAddDocumentScript, .text = "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};"},
      {.op = Op::kLoadPage, .text = "<p>\"two\"\nlines \\ \0 \u00e9</p>"s},
      {.op = Op::kEvaluate, .text = "SPVFD(0, 0.000000)"},
      {.op = Op::kEvaluate, .text = "SAMFD(-2, 5, \"e30=\")"},
      {.op = Op::kResize, .width = 2160, .height = 1440},
      {.op = Op::kEvaluate, .text = "SCVFD(104, 3.000000)"},
  };
  view->AddDocumentScript(sent[0].text);
  view->LoadPageFromString(sent[1].text);
  view->EvaluateJavaScript(sent[2].text);
  view->EvaluateJavaScript(sent[3].text);
  view->SetSize(2160, 1440);
  view->EvaluateJavaScript(sent[5].text);

  std::vector<std::string> expected{
      Echo({.op = Op::kOpen, .parentWindow = kWindow.parent, .width = kWindow.width, .height = kWindow.height}),
      Echo(sent[0]),
      Echo(sent[1]),
      "navigated",
  };
  for (std::size_t i = 2; i < sent.size(); ++i) expected.push_back(Echo(sent[i]));
  ASSERT_TRUE(TurnUntilEntries(1 + expected.size()));
  EXPECT_EQ(std::vector(mEvents.entries.begin() + 1, mEvents.entries.end()), expected);
  for (const std::thread::id thread : mEvents.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(ProcessWebViewTest, AProcessThatEndsOrNeverStartsFailsEveryLoadAndCloses) {
  for (const ChildCommand& command : {FakeEnd("exit"), ChildCommand{"/nonexistent/qt-page-end", {}}}) {
    SCOPED_TRACE(command.executable + " " + (command.arguments.empty() ? "" : command.arguments[0]));
    mEvents = {};
    auto view = Open(command);
    view->LoadPageFromString("<p>never shown</p>");
    ASSERT_TRUE(TurnUntilEntries(2));
    // Writing to a process that is gone must neither block nor raise SIGPIPE.
    view->EvaluateJavaScript("SPVFD(0, 0.000000)");
    view->SetSize(10, 10);
    view->LoadPageFromString("<p>too late</p>");
    ASSERT_TRUE(TurnUntilEntries(3));
    mLoop.AdvanceBy(std::chrono::milliseconds(10));
    EXPECT_EQ(mEvents.entries, (std::vector<std::string>{"navigation failed", "closed", "navigation failed"}));
  }
}

// Editor processes share the editor thread: one that stops reading must hold up neither that thread
// nor the other sessions, and its own session ends alone once it took nothing for the stall limit.
TEST_F(ProcessWebViewTest, AProcessThatStopsReadingEndsItsSessionAloneWithoutHoldingTheEditorThread) {
  using Clock = std::chrono::steady_clock;
  auto view = Open(FakeEnd("deaf"));
  WebViewEventLog otherEvents;
  auto other = std::make_unique<ProcessWebView>(otherEvents, PostTo(mLoop), FakeEnd("echo"), kWindow);
  ASSERT_TRUE(TurnUntilEntries(1));
  // More than the socket holds: the writes queue, and the calls return without waiting for it.
  const auto start = Clock::now();
  view->LoadPageFromString(std::string(std::size_t{1} << 20, 'x'));
  for (int i = 0; i < 100; ++i) view->EvaluateJavaScript("SPVFD(0, 0.000000)");
  EXPECT_LT(Clock::now() - start, ProcessWebView::kWriteStallLimit / 2);

  // Meanwhile the other session goes on; then the stalled one ends, and only it.
  other->EvaluateJavaScript("still here");
  ASSERT_TRUE(TurnUntil(mLoop, [&] { return otherEvents.entries.size() >= 3; }));
  EXPECT_EQ(otherEvents.entries.back(), Echo({.op = Op::kEvaluate, .text = "still here"}));
  EXPECT_EQ(mEvents.entries.size(), 1u);
  ASSERT_TRUE(TurnUntilEntries(3));
  EXPECT_GE(Clock::now() - start, ProcessWebView::kWriteStallLimit);
  EXPECT_EQ(std::vector(mEvents.entries.begin() + 1, mEvents.entries.end()),
            (std::vector<std::string>{"navigation failed", "closed"}));
  other->EvaluateJavaScript("and still");
  ASSERT_TRUE(TurnUntil(mLoop, [&] { return otherEvents.entries.size() >= 4; }));
  EXPECT_EQ(otherEvents.entries.back(), Echo({.op = Op::kEvaluate, .text = "and still"}));
}

// Queued beyond its bound (a process this far behind is hung): the session ends at once.
TEST_F(ProcessWebViewTest, ASessionFallingTooFarBehindEndsAtOnce) {
  auto view = Open(FakeEnd("deaf"));
  ASSERT_TRUE(TurnUntilEntries(1));
  const std::string page(std::size_t{1} << 20, 'x');
  for (std::size_t queued = 0; queued <= ProcessWebView::kMaxQueuedBytes; queued += page.size()) {
    view->LoadPageFromString(page);
  }
  // Well before the stall limit, which started with the first load, could end it.
  const auto overflowed = std::chrono::steady_clock::now();
  ASSERT_TRUE(TurnUntil(mLoop, [&] { return !mEvents.entries.empty() && mEvents.entries.back() == "closed"; }));
  EXPECT_LT(std::chrono::steady_clock::now() - overflowed, ProcessWebView::kWriteStallLimit / 2);
}

TEST_F(ProcessWebViewTest, DestructionEndsAndReapsTheProcessAndDropsReportsStillQueued) {
  // "echo" exits at end of input; "stubborn" has to be killed.
  for (const char* mode : {"echo", "stubborn"}) {
    SCOPED_TRACE(mode);
    mEvents = {};
    std::atomic<int> posted = 0;
    auto view = std::make_unique<ProcessWebView>(
        mEvents,
        [&](ProcessWebView::Task task) {
          mLoop.Post(std::move(task));
          ++posted;
        },
        FakeEnd(mode), kWindow);
    ASSERT_TRUE(TurnUntilEntries(1));
    const pid_t child = StartFacts(mEvents.entries[0])["pid"].get<pid_t>();
    constexpr int kScripts = 10;
    for (int i = 0; i < kScripts; ++i) view->EvaluateJavaScript("SPVFD(" + std::to_string(i) + ", 0.5)");
    // Facts, the echo of "open" and one echo per script, all queued and none delivered yet.
    ASSERT_TRUE(WaitUntil([&] { return posted.load() == 2 + kScripts; }, [] {}));
    const std::size_t delivered = mEvents.entries.size();
    view.reset();
    mLoop.AdvanceBy(std::chrono::milliseconds(10));
    EXPECT_EQ(mEvents.entries.size(), delivered);
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the process is reaped";
    EXPECT_EQ(kill(child, 0), -1);
  }
}

// Sets an environment variable for one test, as a host's environment would hold it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : mName(name) { setenv(name, value, 1); }
  ~ScopedVariable() { unsetenv(mName); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* mName;
};

std::string DescriptorTarget(int fd) {
  char target[PATH_MAX] = {};
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
}

TEST_F(ProcessWebViewTest, TheProcessGetsOnlyItsDescriptorAndAnEnvironmentWithoutTheHostsGtkAndLoader) {
  const ScopedVariable variables[] = {
      {"GTK_MODULES", "host-module"}, {"GTK3_MODULES", "host-module"}, {"GTK_PATH", "/host/gtk"},
      {"LD_LIBRARY_PATH", "/host/lib"}, {"LD_PRELOAD", "libhost-hook.so"}, {"QT_WEBVIEW_FD", "9"},
      {"QT_HOST_SETTING", "kept"}};
  // A host's descriptor left open across exec, as careless hosts leave them.
  const int hostDescriptor = open("/dev/null", O_RDONLY);
  ASSERT_GE(hostDescriptor, 0);
  auto view = Open(FakeEnd("echo"));
  ASSERT_TRUE(TurnUntilEntries(1));
  close(hostDescriptor);
  const Json facts = StartFacts(mEvents.entries[0]);

  const Json& descriptors = facts["descriptors"];
  EXPECT_EQ(descriptors.size(), 4u) << descriptors.dump();
  EXPECT_EQ(descriptors.value("0", ""), "/dev/null");
  EXPECT_EQ(descriptors.value("1", ""), "/dev/null");
  EXPECT_EQ(descriptors.value("2", ""), DescriptorTarget(2));
  EXPECT_EQ(descriptors.value("3", "").rfind("socket:", 0), 0u) << descriptors.dump();

  const Json& environment = facts["environment"];
  for (const char* name : {"GTK_MODULES", "GTK3_MODULES", "GTK_PATH", "LD_LIBRARY_PATH", "LD_PRELOAD"}) {
    EXPECT_FALSE(environment.contains(name)) << name;
  }
  EXPECT_EQ(environment.value("QT_WEBVIEW_FD", ""), "3");
  EXPECT_EQ(environment.value("QT_HOST_SETTING", ""), "kept");
  EXPECT_EQ(environment.value("PATH", ""), getenv("PATH"));
}

// The start-up check runs the editor's program the way the editor runs: a host's loader hooks and
// open descriptors could make the check pass where the editor fails, or hold the host's files.
TEST_F(ProcessWebViewTest, TheEditorsStartUpCheckStartsItLikeTheEditor) {
  const ScopedVariable variables[] = {{"GTK_MODULES", "host-module"}, {"LD_LIBRARY_PATH", "/host/lib"}};
  const int hostDescriptor = open("/dev/null", O_RDONLY);
  ASSERT_GE(hostDescriptor, 0);
  EXPECT_TRUE(ProbeEditorProcess(QT_FAKE_WEBVIEW_END));
  close(hostDescriptor);
  EXPECT_FALSE(ProbeEditorProcess("/bin/false"));
  EXPECT_FALSE(ProbeEditorProcess("/nonexistent/qtrelix-editor"));
}

TEST_F(ProcessWebViewTest, GarbageAndEndlessLinesFromTheProcessAreSurvived) {
  auto view = Open(FakeEnd("garbage"));
  view->EvaluateJavaScript("still talking");
  ASSERT_TRUE(TurnUntilEntries(3));
  mLoop.AdvanceBy(std::chrono::milliseconds(10));
  ASSERT_EQ(mEvents.entries.size(), 3u) << mEvents.entries.back().substr(0, 200);
  StartFacts(mEvents.entries[0]);
  EXPECT_EQ(mEvents.entries[2], Echo({.op = Op::kEvaluate, .text = "still talking"}));
}

}  // namespace
}  // namespace qt
