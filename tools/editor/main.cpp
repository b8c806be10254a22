// The editor process: shows the plug-in's editor page with WebKitGTK inside the host's X11 window
// and speaks the line protocol of platform/webview/WebViewProtocol.h on its descriptor. GTK and
// WebKit live only here; the plug-in library links neither.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/webview/WebViewProtocol.h"
#include "tools/editor/CommandChannel.h"
#include "tools/editor/EditorSession.h"
#include "tools/editor/HelperProcesses.h"
#include "tools/editor/UntrappedXErrors.h"

namespace {

// Time GLib has to reap WebKit's killed helpers before this process reaps them itself.
constexpr std::chrono::milliseconds kHelperGrace{200};

// The protocol socket, made close-on-exec so WebKit's helper processes never hold it; -1 when it
// is not open.
int ProtocolDescriptor() {
  const char* named = std::getenv(qt::kWebViewProtocolVariable);
  const int fd = named != nullptr ? std::atoi(named) : qt::kWebViewProtocolDescriptor;
  g_unsetenv(qt::kWebViewProtocolVariable);
  if (fd < 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return -1;
  return fd;
}

// Nothing is taken down in order: the page and the window die with the process, and an orderly
// end would only cost time while the host waits. The socket closes with the process, which tells
// the plug-in side that the process and its helpers are gone. Any thread; the first caller's code
// stands (ending the helpers makes the page report its process gone, which ends the loop too).
[[noreturn]] void EndProcess(int exitCode) {
  static std::atomic<bool> ending{false};
  if (ending.exchange(true)) {
    for (;;) pause();
  }
  qt::EndHelperProcesses(kHelperGrace);
  std::fflush(nullptr);
  _exit(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  // The plug-in side's check that the toolkit libraries load: reaching here is the answer.
  if (argc == 2 && std::string(argv[1]) == "--probe") return 0;
  const int fd = ProtocolDescriptor();
  if (fd < 0) {
    std::fprintf(stderr, "qtrelix-editor: no protocol socket on descriptor %d\n", qt::kWebViewProtocolDescriptor);
    return 2;
  }
  // Reading starts before anything else: the plug-in side is already writing.
  qt::CommandChannel channel(fd, [] { EndProcess(0); });
  // The host's window is an X11 window, whatever session the desktop runs.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "qtrelix-editor: cannot open the X display\n");
    return 1;
  }
  qt::IgnoreUntrappedXErrors();
  qt::EditorSession session(channel);
  gtk_main();
  EndProcess(session.ExitCode());
}
