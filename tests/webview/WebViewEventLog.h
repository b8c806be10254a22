#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/framework/EditorLoop.h"
#include "platform/webview/IWebView.h"
#include "platform/webview/ProcessWebView.h"

namespace qt {

// The editor side of a web view in tests: writes down every report ("navigated", "navigation
// failed", "message <json>", "closed") and the thread it came on.
class WebViewEventLog final : public IWebViewListener {
 public:
  void OnNavigationCompleted(bool success) override { Add(success ? "navigated" : "navigation failed"); }
  void OnWebMessage(std::string_view json) override { Add("message " + std::string(json)); }
  void OnWebViewClosed() override { Add("closed"); }

  std::vector<std::string> entries;
  std::vector<std::thread::id> threads;

 private:
  void Add(std::string entry) {
    entries.push_back(std::move(entry));
    threads.push_back(std::this_thread::get_id());
  }
};

inline ProcessWebView::PostToEditor PostTo(EditorLoop& loop) {
  return [&loop](ProcessWebView::Task task) { loop.Post(std::move(task)); };
}

// Waits until done() holds, running between() at every round; a generous guard fails the test
// instead of letting it hang.
inline bool WaitUntil(const std::function<bool()>& done, const std::function<void()>& between) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      ADD_FAILURE() << "gave up waiting for the web view";
      return false;
    }
    between();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Turns the loop on this thread, the editor thread of the test, until done() holds.
inline bool TurnUntil(EditorLoop& loop, const std::function<bool()>& done) {
  return WaitUntil(done, [&] { loop.AdvanceBy(std::chrono::milliseconds(1)); });
}

}  // namespace qt
