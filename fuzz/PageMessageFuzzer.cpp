// libFuzzer target for the page messages: any text arrives as a message the page posted, at an
// instance whose editor is open. Nothing may crash or read out of bounds, and the instance's state
// stays complete and in range, whatever the message made it do (presets, preferences, resizing).
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/FuzzInstance.h"
#include "platform/webview/RecordingWebView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qt::fuzz::Instance instance;
  static qt::RecordingWebView* page = [] {
    qt::RecordingWebView* view = nullptr;
    instance.effect->OpenEditor([&view](qt::IWebViewListener& listener) {
      auto made = std::make_unique<qt::RecordingWebView>(listener);
      view = made.get();
      return made;
    });
    view->CompleteNavigation(true);
    return view;
  }();

  page->PostWebMessage(std::string_view(reinterpret_cast<const char*>(data), size));
  qt::fuzz::CheckWrittenState(*instance.effect);
  page->TakeCommands();
  instance.effect->ClearRecords();
  return 0;
}
