// The effect with its editor in a real page, steered by the editor's end-to-end test
// (tests/page/editor-end-to-end.test.mjs). The effect lives on an editor loop run by a thread of its
// own, as in a host; this program's main thread plays the host and its audio thread. The editor
// opens on a process web view whose page process is tests/page/webview-end.mjs.
//
// Usage: qt_page_editor_driver NODE WEBVIEW_END_SCRIPT
// One command per line on standard input, one JSON line answering it on standard output:
//   open             opens the editor on a new page process     {"done":"open"}
//   close            closes it; the page process is reaped      {"done":"close"}
//   values           the twelve parameter values                {"values":[...]}
//   host             what the host was told since the last "host": {"paramChanges":[[index,
//                    normalized],...],"editorRequests":["begin i","end i","size W x H",...]}
//   signal A S       S seconds of a 1 kHz stereo sine, amplitude A on the left and A / 2 on the
//                    right, processed in real time in 512-frame blocks   {"done":"signal"}
//   recreate         a fresh instance in place of this one       {"done":"recreate"}
//   quit             (or end of input) ends the instance, the editor thread and the program
// Anything else: {"error":"..."}. The per-user folder follows XDG_DATA_HOME.
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "effect/CreatePluginInstance.h"
#include "effect/ParamIndex.h"
#include "effect/QuorvaTrelix.h"
#include "platform/framework/EditorLoop.h"
#include "platform/webview/ProcessWebView.h"

namespace qt {
namespace {

using Json = nlohmann::json;

constexpr double kSampleRate = 48000.0;
constexpr int kBlockFrames = 512;
constexpr double kSignalHz = 1000.0;

class EditorDriver {
 public:
  explicit EditorDriver(ChildCommand page) : mPage(std::move(page)) { Recreate(); }

  ~EditorDriver() {
    OnLoop([this] { mEffect.reset(); });
    mLoop.Stop();
    mLoopThread.join();
  }

  Json Obey(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "open") {
      OnLoop([this] { Open(); });
    } else if (command == "close") {
      OnLoop([this] { mEffect->CloseEditor(); });
    } else if (command == "values") {
      return {{"values", Values()}};
    } else if (command == "host") {
      return TakeHostNotices();
    } else if (command == "signal") {
      double amplitude = 0.0;
      double seconds = 0.0;
      if (!(words >> amplitude >> seconds)) return {{"error", "signal needs an amplitude and seconds"}};
      ProcessSignal(amplitude, seconds);
    } else if (command == "recreate") {
      Recreate();
    } else {
      return {{"error", "unknown command: " + line}};
    }
    return {{"done", command}};
  }

 private:
  // Instances are made, opened, read and ended on the editor thread, never while a tick runs.
  void OnLoop(const std::function<void()>& work) {
    std::promise<void> done;
    mLoop.Post([&] {
      work();
      done.set_value();
    });
    done.get_future().wait();
  }

  void Recreate() {
    OnLoop([this] {
      mEffect.reset();
      mEffect.reset(CreatePluginInstance(InstanceInfo{&mLoop}));
      mEffect->Initialize();
      mEffect->Reset(kSampleRate, kBlockFrames);
    });
  }

  // As a format's editor view opens it: the page's reports come back through the instance's editor work.
  void Open() {
    QuorvaTrelix* effect = mEffect.get();
    const WebViewWindow window{.parent = 0, .width = effect->EditorWidth(), .height = effect->EditorHeight()};
    effect->OpenEditor([this, effect, window](IWebViewListener& listener) {
      const auto post = [effect](EditorLoop::Task task) { effect->PostFromPage(std::move(task)); };
      return std::make_unique<ProcessWebView>(listener, post, mPage, window);
    });
  }

  std::vector<double> Values() {
    std::vector<double> values;
    OnLoop([&] {
      for (int i = 0; i < kParamCount; ++i) values.push_back(ParamValue(mEffect->ParamAt(i)));
    });
    return values;
  }

  Json TakeHostNotices() {
    Json changes = Json::array();
    std::vector<std::string> requests;
    OnLoop([&] {
      for (const auto& change : mEffect->HostParamChanges()) changes.push_back({change.paramIdx, change.normalized});
      requests = mEffect->HostEditorRequests();
      mEffect->ClearRecords();
    });
    return {{"paramChanges", changes}, {"editorRequests", requests}};
  }

  // This thread is the audio thread meanwhile; the editor's ticks go on.
  void ProcessSignal(double amplitude, double seconds) {
    std::vector<double> left(kBlockFrames);
    std::vector<double> right(kBlockFrames);
    std::vector<double> outLeft(kBlockFrames);
    std::vector<double> outRight(kBlockFrames);
    double* inputs[] = {left.data(), right.data()};
    double* outputs[] = {outLeft.data(), outRight.data()};
    const auto blockTime = std::chrono::duration<double>(kBlockFrames / kSampleRate);
    auto due = std::chrono::steady_clock::now();
    const auto blocks = static_cast<long>(std::ceil(seconds * kSampleRate / kBlockFrames));
    long frame = 0;
    for (long block = 0; block < blocks; ++block) {
      for (std::size_t i = 0; i < left.size(); ++i, ++frame) {
        left[i] = amplitude * std::sin(2.0 * std::numbers::pi * kSignalHz * static_cast<double>(frame) / kSampleRate);
        right[i] = left[i] / 2.0;
      }
      mEffect->Process(inputs, outputs, kBlockFrames, 2);
      due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime);
      std::this_thread::sleep_until(due);
    }
  }

  ChildCommand mPage;
  EditorLoop mLoop;
  std::unique_ptr<QuorvaTrelix> mEffect;  // made and ended on the loop's thread
  std::thread mLoopThread{[this] { mLoop.Run(); }};
};

}  // namespace
}  // namespace qt

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " NODE WEBVIEW_END_SCRIPT\n";
    return 2;
  }
  {
    qt::EditorDriver driver({argv[1], {argv[2]}});
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") std::cout << driver.Obey(line).dump() << std::endl;
  }
  std::cout << R"({"done":"quit"})" << std::endl;
  return 0;
}
