// Plays the page's process in ProcessWebView's tests. On the descriptor that QT_WEBVIEW_FD names it
// first posts a message with how it was started ({"pid", "descriptors": number -> target,
// "environment": name -> value}), then posts back every command line it receives as a message and
// completes every page load, until end of input. The first argument changes that:
//   exit      ends at once, reading and writing nothing
//   garbage   first writes lines that no reader may act on, one of them far beyond any limit
//   stubborn  lives on after end of input, until killed
//   deaf      after the facts reads nothing, and ends when the plug-in side shuts the socket
//   --probe   the editor's start-up check: exits with 0 when it was started as the editor is (only
//             standard input, output and error open; none of the host's loader or GTK settings)
//   drag      after the facts posts "SPVFUI" for parameter 0 over and over (a fader dragged for
//             good), dropping what it receives, until end of input
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/webview/LineBuffer.h"
#include "platform/webview/WebViewProtocol.h"

extern char** environ;

namespace {

using Json = nlohmann::json;

constexpr const char* kHostOnlyVariables[] = {"LD_LIBRARY_PATH", "LD_PRELOAD", "GTK_MODULES", "GTK3_MODULES",
                                              "GTK_PATH"};

void Write(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

void Post(int fd, const std::string& json) {
  Write(fd, qt::EncodeEvent({.op = qt::WebViewEvent::Op::kWebMessage, .json = json}));
}

Json StartFacts() {
  Json descriptors = Json::object();
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || std::atoi(name.c_str()) == dirfd(dir)) continue;
    char target[PATH_MAX] = {};
    const ssize_t length = readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
    descriptors[name] = std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  if (dir != nullptr) closedir(dir);
  Json environment = Json::object();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::size_t equals = text.find('=');
    environment[std::string(text.substr(0, equals))] =
        equals == std::string_view::npos ? "" : std::string(text.substr(equals + 1));
  }
  return {{"pid", getpid()}, {"descriptors", descriptors}, {"environment", environment}};
}

bool StartedAsTheEditorIs() {
  const Json facts = StartFacts();
  const Json& environment = facts["environment"];
  return facts["descriptors"].size() == 3 && facts["descriptors"].value("0", "") == "/dev/null" &&
         std::none_of(std::begin(kHostOnlyVariables), std::end(kHostOnlyVariables),
                      [&](const char* name) { return environment.contains(name); });
}

void WriteGarbage(int fd) {
  Write(fd, "not json at all\n");
  Write(fd, std::string_view("\xff\xfe\x00\x01\n", 5));
  Write(fd, "{\"op\":\"webMessage\",\"json\":\"\xc3\x28\"}\n");
  Write(fd, "{\"op\":\"webMessage\",\"json\":{\"nested\":[1,2]}}\n");
  Write(fd, "{\"op\":\"webMessage\"}\n");
  Write(fd, "{\"op\":\"navigationCompleted\",\"success\":\"yes\"}\n");
  Write(fd, "{\"op\":\"selfDestruct\"}\n");
  Write(fd, "{\"op\":\"webMessage\",\"json\":\"unfinished\"\n");
  Write(fd, std::string(qt::kMaxEventLineBytes - 1, '[') + "\n");
  // An endless line: its valid-looking end belongs to it and must go with it.
  const std::string endless(std::size_t{1} << 20, 'x');
  for (int i = 0; i < 20; ++i) Write(fd, endless);
  Write(fd, "{\"op\":\"webMessage\",\"json\":\"\\\"end of the endless line\\\"\"}\n");
}

void EchoUntilEndOfInput(int fd) {
  qt::LineBuffer lines(qt::kMaxCommandLineBytes);
  std::string chunk(std::size_t{64} << 10, '\0');
  for (;;) {
    const ssize_t received = recv(fd, chunk.data(), chunk.size(), 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return;
    lines.Append(std::string_view(chunk.data(), static_cast<std::size_t>(received)), [&](std::string_view line) {
      const auto command = qt::DecodeCommand(line);
      if (!command) return;
      Post(fd, std::string(line));
      if (command->op == qt::WebViewCommand::Op::kLoadPage) {
        Write(fd, qt::EncodeEvent({.op = qt::WebViewEvent::Op::kNavigationCompleted, .success = true}));
      }
    });
  }
}

void DragUntilEndOfInput(int fd) {
  std::string chunk(std::size_t{64} << 10, '\0');
  for (int i = 0;; ++i) {
    pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
    if (poll(&readable, 1, 0) > 0) {
      const ssize_t received = recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
      if (received == 0 || (received < 0 && errno != EINTR && errno != EAGAIN)) return;
    }
    Post(fd, Json{{"msg", "SPVFUI"}, {"paramIdx", 0}, {"value", (i % 100) / 100.0}}.dump());
    usleep(100);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "--probe") return StartedAsTheEditorIs() ? 0 : 1;
  const char* descriptor = std::getenv(qt::kWebViewProtocolVariable);
  if (mode == "exit" || descriptor == nullptr) return 0;
  const int fd = std::atoi(descriptor);
  if (mode == "garbage") WriteGarbage(fd);
  Post(fd, StartFacts().dump());
  if (mode == "drag") {
    DragUntilEndOfInput(fd);
    return 0;
  }
  if (mode == "deaf") {
    pollfd hangUp{.fd = fd, .events = POLLRDHUP, .revents = 0};
    while (poll(&hangUp, 1, -1) < 0 && errno == EINTR) {
    }
    return 0;
  }
  EchoUntilEndOfInput(fd);
  if (mode == "stubborn") {
    for (;;) pause();
  }
  return 0;
}
