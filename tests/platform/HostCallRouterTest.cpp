#include "platform/framework/HostCallRouter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qt {
namespace {

using Call = HostCall;
using Kind = Call::Kind;
using Texts = std::vector<std::string>;

// A router over three parameters whose host calls are written down as short texts ("begin 1",
// "value 1", "end 1", "latency", "size", "display").
class HostCallRouterTest : public ::testing::Test {
 protected:
  // Runs f as a task of the editor loop, on this thread.
  void OnEditorThread(const std::function<void()>& f) {
    mLoop.Post(f);
    mLoop.AdvanceBy(EditorLoop::Duration(0));
  }
  Texts Take() { return std::exchange(mMade, {}); }

  EditorLoop mLoop;
  Texts mMade;
  HostCallRouter mRouter{3, mLoop, [this](const Call& call) {
                           static const char* const kNames[] = {"begin", "value", "end", "latency", "size", "display", "values"};
                           const bool isEdit = call.kind == Kind::kBeginEdit || call.kind == Kind::kPerformEdit ||
                                               call.kind == Kind::kEndEdit;
                           mMade.push_back(std::string(kNames[static_cast<int>(call.kind)]) +
                                           (isEdit ? " " + std::to_string(call.paramIdx) : ""));
                         }};
};

// Steps the page and the plug-in report, as texts: "B i" the page begins a change of i, "E i" it
// ends it, "V i" a value of i, "G" the page went.
void Report(HostCallRouter& router, const Texts& steps) {
  for (const std::string& step : steps) {
    const int paramIdx = step.size() > 2 ? std::stoi(step.substr(2)) : 0;
    switch (step[0]) {
      case 'B': router.BeginEdit(paramIdx); break;
      case 'E': router.EndEdit(paramIdx); break;
      case 'V': router.ReportValue(paramIdx, 0.5); break;
      default: router.EndPageEdits(); break;
    }
  }
}

// Whatever the page and the plug-in report, the host hears every gesture begin once and end once.
TEST_F(HostCallRouterTest, EveryGestureTheHostHearsBeginsOnceAndEndsOnce) {
  struct Case {
    const char* what;
    Texts steps;
    Texts made;
  };
  const Case cases[] = {
      {"a value alone is a gesture of its own", {"V 1"}, {"begin 1", "value 1", "end 1"}},
      {"a page gesture begins with its first value and ends with the page's end",
       {"B 2", "V 2", "V 2", "E 2"},
       {"begin 2", "value 2", "value 2", "end 2"}},
      {"a page gesture without a value is none (a double-click's two clicks, then its reset)",
       {"B 2", "E 2", "B 2", "E 2", "V 2"},
       {"begin 2", "value 2", "end 2"}},
      {"a second begin and a stray end change nothing", {"E 0", "B 0", "B 0", "V 0", "E 0", "E 0"},
       {"begin 0", "value 0", "end 0"}},
      {"a follower the page's gesture moves joins it and ends with the page's last gesture",
       {"B 0", "V 0", "V 1", "B 2", "V 2", "V 0", "V 1", "E 0", "V 1", "E 2", "V 1"},
       {"begin 0", "value 0", "begin 1", "value 1", "begin 2", "value 2", "value 0", "value 1", "end 0", "value 1",
        "end 2", "end 1", "begin 1", "value 1", "end 1"}},
      {"the page takes over a joined gesture it begins", {"B 0", "V 0", "V 1", "B 1", "E 0", "V 1", "E 1"},
       {"begin 0", "value 0", "begin 1", "value 1", "end 0", "value 1", "end 1"}},
      {"the page went: every gesture it held or joined ends", {"B 0", "V 0", "V 1", "B 2", "G", "V 0", "E 0"},
       {"begin 0", "value 0", "begin 1", "value 1", "end 0", "end 1", "begin 0", "value 0", "end 0"}},
      {"indices outside the parameters", {"V 3", "B 3", "E 3", "V -1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Report(mRouter, c.steps);
    EXPECT_EQ(Take(), c.made);
    mRouter.EndPageEdits();
    Take();
  }
}

// The page's drag waits for the host's UI thread, which runs late; meanwhile the host sets the
// leader again (the echo of the value it was told), which moves the follower: the follower's value
// comes after what waited, inside the page's gesture, never as a gesture of its own.
TEST_F(HostCallRouterTest, AValueTheHostsThreadReportsComesAfterWhatWaitsAndJoinsThePagesGesture) {
  mRouter.OpenEditor(/*hostCallsBackOnUiThread=*/true);
  OnEditorThread([this] { Report(mRouter, {"B 0", "V 0", "V 1", "V 0"}); });
  EXPECT_TRUE(Take().empty());
  mRouter.ReportValue(1, 0.25);  // the host's thread
  EXPECT_EQ(Take(), (Texts{"begin 0", "value 0", "begin 1", "value 1", "value 0", "value 1"}));
  OnEditorThread([this] { Report(mRouter, {"V 0", "V 1", "E 0"}); });
  mRouter.ReportValue(1, 0.25);  // late: the page's gesture has ended by the time the host hears it
  EXPECT_EQ(Take(), (Texts{"value 0", "value 1", "end 0", "end 1", "begin 1", "value 1", "end 1"}));
  mRouter.RunQueued();
  EXPECT_TRUE(Take().empty());
}

TEST_F(HostCallRouterTest, EditorThreadCallsWaitForTheHostsUiThreadOnlyWhileItCallsBack) {
  mRouter.OpenEditor(/*hostCallsBackOnUiThread=*/true);
  mRouter.Route({.kind = Kind::kUpdateDisplay});  // not the editor thread: made at once
  OnEditorThread([this] {
    mRouter.Route({.kind = Kind::kLatencyChanged});
    mRouter.ReportValue(0, 0.5);
  });
  EXPECT_EQ(Take(), (Texts{"display"}));
  mRouter.RunQueued();
  EXPECT_EQ(Take(), (Texts{"latency", "begin 0", "value 0", "end 0"}));

  // Without the host's call-backs the editor thread makes its calls itself.
  mRouter.BeginEditorClose();
  mRouter.EndEditorClose(CloseDeadlineFromNow());
  mRouter.OpenEditor(/*hostCallsBackOnUiThread=*/false);
  OnEditorThread([this] { mRouter.ReportValue(0, 0.5); });
  EXPECT_EQ(Take(), (Texts{"begin 0", "value 0", "end 0"}));
}

// Closing the editor: what the page reported while the host closed it reaches the host on the
// closing thread, every gesture it heard begin ends there, and then the page reaches it no more;
// a latency change still does. Sizes asked for the editor that goes are dropped.
TEST_F(HostCallRouterTest, TheEditorsCloseMakesWhatThePageReportedAndEndsItsGestures) {
  for (const bool callsBack : {true, false}) {
    SCOPED_TRACE(callsBack ? "the host calls back on its UI thread" : "no call-backs");
    mRouter.OpenEditor(callsBack);
    OnEditorThread([this] { Report(mRouter, {"B 0", "V 0"}); });
    mRouter.RunQueued();
    mRouter.BeginEditorClose();
    OnEditorThread([this] {
      Report(mRouter, {"V 1", "V 0"});  // the page's message under way as the close began
      Report(mRouter, {"B 2"});         // a drag that begins as the host closes: no value, no gesture
      mRouter.RouteToUiThreadOnly({.kind = Kind::kResizeView, .width = 400, .height = 300});
    });
    const Texts beforeTheEnd = Take();
    mRouter.EndEditorClose(CloseDeadlineFromNow());
    const Texts made = Take();
    EXPECT_EQ(beforeTheEnd, (Texts{"begin 0", "value 0"}));
    EXPECT_EQ(made, (Texts{"begin 1", "value 1", "value 0", "end 0", "end 1"}));
    OnEditorThread([this] {
      Report(mRouter, {"B 2", "V 2", "E 2"});
      mRouter.Route({.kind = Kind::kLatencyChanged});
    });
    mRouter.RunQueued();
    EXPECT_EQ(Take(), (Texts{"latency"}));
  }
  // Nothing the earlier closes left reaches the next one.
  mRouter.OpenEditor(/*hostCallsBackOnUiThread=*/true);
  mRouter.BeginEditorClose();
  mRouter.EndEditorClose(CloseDeadlineFromNow());
  EXPECT_TRUE(Take().empty());
}

TEST_F(HostCallRouterTest, UiThreadOnlyCallsAreDroppedWhenTheHostDoesNotCallBack) {
  mRouter.RouteToUiThreadOnly({.kind = Kind::kResizeView, .width = 400, .height = 300});
  mRouter.RunQueued();
  EXPECT_TRUE(mMade.empty());
  mRouter.OpenEditor(/*hostCallsBackOnUiThread=*/true);
  mRouter.RouteToUiThreadOnly({.kind = Kind::kResizeView, .width = 400, .height = 300});
  EXPECT_TRUE(mMade.empty());
  mRouter.RunQueued();
  EXPECT_EQ(Take(), (Texts{"size"}));
}

// A page message that moves a leader and its follower reaches the host's UI thread as a whole: a
// turn of that thread in the middle of it makes none of it.
TEST_F(HostCallRouterTest, APageMessageReachesTheHostsUiThreadAsAWhole) {
  mRouter.OpenEditor(/*hostCallsBackOnUiThread=*/true);
  Texts midway;
  OnEditorThread([&] {
    mRouter.BeginPageMessage();
    Report(mRouter, {"B 0", "V 0"});
    mRouter.RunQueued();  // the host's UI thread, between the leader's report and the follower's
    midway = Take();
    Report(mRouter, {"V 1"});
    mRouter.EndPageMessage();
  });
  EXPECT_TRUE(midway.empty());
  mRouter.RunQueued();
  EXPECT_EQ(Take(), (Texts{"begin 0", "value 0", "begin 1", "value 1"}));
}

TEST_F(HostCallRouterTest, MarkedLatencyChangesAreToldOnceEach) {
  mRouter.TellPendingLatency();
  mRouter.MarkLatencyChanged();
  mRouter.MarkLatencyChanged();
  mRouter.TellPendingLatency();
  mRouter.TellPendingLatency();
  EXPECT_EQ(Take(), (Texts{"latency"}));
}

// The host calls us back from inside a call we make (a host that sets the value it was just told):
// what that call reports is made after the outer call, on the same thread, not inside it.
TEST_F(HostCallRouterTest, ACallTheHostMakesFromInsideOneOfOursIsMadeAfterIt) {
  Texts made;
  HostCallRouter* self = nullptr;
  HostCallRouter router(3, mLoop, [&](const Call& call) {
    made.push_back(std::to_string(static_cast<int>(call.kind)) + " " + std::to_string(call.paramIdx));
    if (call.kind == Kind::kPerformEdit && call.paramIdx == 0) self->ReportValue(1, 0.5);
  });
  self = &router;
  router.ReportValue(0, 0.5);
  EXPECT_EQ(made, (Texts{"0 0", "1 0", "2 0", "0 1", "1 1", "2 1"}));
}

}  // namespace
}  // namespace qt
