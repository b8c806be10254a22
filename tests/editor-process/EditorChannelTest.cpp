// The editor process's reader of the protocol, fed directly through its socket with what
// ProcessWebView never sends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/WebViewEditorDelegate.h"
#include "platform/webview/ChildProcess.h"
#include "platform/webview/LineBuffer.h"
#include "platform/webview/UniqueFd.h"
#include "platform/webview/WebViewProtocol.h"

namespace qt {
namespace {

// Sends every byte, looping over partial sends and retrying on EINTR. MSG_NOSIGNAL turns a closed
// peer into an error return instead of SIGPIPE, so ASSERT_GT reports it. A fatal assertion returns
// only from this helper, so callers keep running after it.
void Write(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    ASSERT_GT(sent, 0) << "the editor process stopped reading";
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Lines that must change nothing, sent before "open".
void WriteGarbage(int fd) {
  Write(fd, "not json at all\n");
  // Five bytes, including an embedded NUL, so the length is given explicitly; a plain literal
  // would end at the NUL.
  Write(fd, std::string_view("\xff\xfe\x00\x01\n", 5));
  // Before "open" nothing is carried out: this load is never answered.
  Write(fd, EncodeCommand({.op = WebViewCommand::Op::kLoadPage, .text = "<p>too early</p>"}));
  Write(fd, "{\"op\":\"loadPage\",\"html\":\"\xc3\x28\"}\n");
  // These lines parse as JSON but carry a negative parent, a width of 70000, a script given as an
  // array, and an op named selfDestruct. The expected events show that none of them produces a
  // reply.
  Write(fd, "{\"op\":\"open\",\"parent\":-1,\"width\":10,\"height\":10}\n");
  Write(fd, "{\"op\":\"open\",\"parent\":0,\"width\":70000,\"height\":10}\n");
  Write(fd, "{\"op\":\"evaluate\",\"script\":[\"nested\"]}\n");
  Write(fd, "{\"op\":\"selfDestruct\"}\n");
}

// A line beyond the limit, whose valid-looking end belongs to it and must go with it.
void WriteEndlessLine(int fd) {
  // kMaxCommandLineBytes bytes with no newline reach the limit while the line is still open. The
  // encoded load that follows ends that same line with its own newline, so it is dropped with it,
  // and no navigation for it appears among the expected events.
  Write(fd, std::string(kMaxCommandLineBytes, 'x'));
  Write(fd, EncodeCommand({.op = WebViewCommand::Op::kLoadPage, .text = "<p>dropped</p>"}));
}

// Collects up to count events, cutting the stream into lines with a LineBuffer bounded by
// kMaxEventLineBytes and skipping lines that do not decode. It returns fewer events on end of
// stream, on an error, or when the receive timeout expires.
std::vector<WebViewEvent> ReadEvents(int fd, std::size_t count) {
  std::vector<WebViewEvent> events;
  LineBuffer lines(kMaxEventLineBytes);
  std::string chunk(4096, '\0');
  while (events.size() < count) {
    const ssize_t received = recv(fd, chunk.data(), chunk.size(), 0);
    if (received < 0 && errno == EINTR) continue;
    // A timeout set through SO_RCVTIMEO makes recv return -1, which also ends the loop here.
    if (received <= 0) break;
    lines.Append(std::string_view(chunk.data(), static_cast<std::size_t>(received)), [&](std::string_view line) {
      if (std::optional<WebViewEvent> event = DecodeEvent(line)) events.push_back(*event);
    });
  }
  return events;
}

// Garbage, an early load and an oversized line surround the one valid open. Only the page's posted
// message and its navigation may come back, in that order, and closing the write side must end the
// process with status 0.
TEST(EditorChannelTest, AnyBytesLeaveTheReaderWorkingAndEndOfInputEndsTheProcessWell) {
  int ends[2];
  // SOCK_CLOEXEC keeps both ends out of the spawned process except the one SpawnChild hands over.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const UniqueFd socket(ends[0]);
  pid_t editor = -1;
  {
    const UniqueFd editorEnd(ends[1]);
    const std::string variable = std::string(kWebViewProtocolVariable) + "=3";
    editor = SpawnChild({QT_EDITOR_PROCESS, {}}, editorEnd.Get(), kWebViewProtocolDescriptor, {&variable, 1});
  }
  ASSERT_GT(editor, 0);
  // A hang guard, far beyond a page load.
  const timeval guard{.tv_sec = 60, .tv_usec = 0};
  // A stalled recv then fails after 60 s, and ReadEvents treats that as the end, so a hung editor
  // fails the comparison instead of blocking the run.
  setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);

  WriteGarbage(socket.Get());
  // The only valid open; the load sent before it got no reply.
  Write(socket.Get(), EncodeCommand({.op = WebViewCommand::Op::kOpen, .width = 320, .height = 200}));
  WriteEndlessLine(socket.Get());
  // Installs the bridge script so the page's IPlugSendMsg call can post the expected web message.
  Write(socket.Get(), EncodeCommand({.op = WebViewCommand::Op::kAddDocumentScript,
                                     .text = std::string(WebViewEditorDelegate::kPostMessageScript)}));
  Write(socket.Get(),
        EncodeCommand({.op = WebViewCommand::Op::kLoadPage, .text = "<script>IPlugSendMsg({alive: true})</script>"}));
  const std::vector<WebViewEvent> expected{
      {.op = WebViewEvent::Op::kWebMessage, .json = R"({"alive":true})"},
      {.op = WebViewEvent::Op::kNavigationCompleted, .success = true},
  };
  EXPECT_EQ(ReadEvents(socket.Get(), expected.size()), expected);

  // Ends only the editor's input; the test keeps reading to see the editor finish on its own.
  shutdown(socket.Get(), SHUT_WR);
  // With count 1, an empty result means the stream ended or timed out before any further event.
  EXPECT_TRUE(ReadEvents(socket.Get(), 1).empty()) << "nothing more, then the end of the process's output";
  int status = -1;
  // Reaps the child, which also makes its exit status available.
  ASSERT_EQ(waitpid(editor, &status, 0), editor);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The plug-in side asks once whether the process starts at all on this system.
TEST(EditorChannelTest, AProbeExitsAtOnceWithoutAChannel) {
  // The descriptor handed over is /dev/null, opened read-only, so there is no channel to talk on.
  const UniqueFd nothing(open("/dev/null", O_RDONLY | O_CLOEXEC));
  const pid_t probe = SpawnChild({QT_EDITOR_PROCESS, {"--probe"}}, nothing.Get(), kWebViewProtocolDescriptor, {});
  ASSERT_GT(probe, 0);
  int status = -1;
  ASSERT_EQ(waitpid(probe, &status, 0), probe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace qt
