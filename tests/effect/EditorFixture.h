#pragma once

#include <string>
#include <vector>

#include "EffectFixture.h"
#include "platform/webview/RecordingWebView.h"

namespace qt {

// One script call the plug-in made in the page, taken apart: "SAMFD(90, 5, \"WzFd\")" has the name
// SAMFD and the arguments 90, 5 and WzFd.
struct PageCall {
  std::string name;
  std::vector<std::string> args;

  int IntArg(std::size_t i) const { return std::stoi(args.at(i)); }
  // The text a SAMFD or SCMFD call carries, decoded from its last argument.
  std::string Payload() const;
};

PageCall ParsePageCall(const std::string& script);

// A running effect whose editor opens on a recording web view; the test thread is the editor thread.
class EditorTest : public RunningEffectTest {
 protected:
  // Opens the editor; with a successful navigation the opening sequence runs.
  RecordingWebView& Open(bool navigationSucceeds = true);
  // The script calls made since the last call, parsed.
  std::vector<PageCall> TakeCalls();
  // One tick of the 50 ms timer.
  void Tick() { mLoop.AdvanceBy(IPlugAPIBase::kIdlePeriod); }
  // The names of a run of calls, e.g. "SCMFD SPVFD".
  static std::string Names(const std::vector<PageCall>& calls);

  RecordingWebView* mPage = nullptr;
};

}  // namespace qt
