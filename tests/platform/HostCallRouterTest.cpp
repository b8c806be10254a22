#include "platform/framework/HostCallRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qt {
namespace {

using Call = HostCallQueue::Call;
using Kind = Call::Kind;

// A router over three parameters whose host calls are written down as short texts.
class HostCallRouterTest : public ::testing::Test {
 protected:
  // Runs f as a task of the editor loop, on this thread.
  template <typename F>
  void OnEditorThread(F f) {
    mLoop.Post(f);
    mLoop.AdvanceBy(EditorLoop::Duration(0));
  }

  EditorLoop mLoop;
  std::vector<std::string> mMade;
  HostCallRouter mRouter{3, mLoop, [this](const Call& call) {
                           static const char* const kNames[] = {"begin", "value", "end", "latency", "size", "display", "values"};
                           mMade.push_back(std::string(kNames[static_cast<int>(call.kind)]) + " " +
                                           std::to_string(call.paramIdx));
                         }};
};

TEST_F(HostCallRouterTest, AValueOutsideAnEditIsAnEditOfItsOwn) {
  mRouter.ReportValue(1, 0.5);
  mRouter.BeginEdit(2);
  mRouter.ReportValue(2, 0.1);
  mRouter.ReportValue(2, 0.2);
  mRouter.EndEdit(2);
  mRouter.ReportValue(2, 0.3);
  mRouter.ReportValue(3, 0.3);  // no such parameter
  mRouter.BeginEdit(-1);
  EXPECT_EQ(mMade, (std::vector<std::string>{"begin 1", "value 1", "end 1", "begin 2", "value 2", "value 2", "end 2",
                                             "begin 2", "value 2", "end 2"}));
}

// One drag of a link leader in the page: one edit of the leader, and the follower it moves joins
// it as one edit of its own that ends with the page's last edit; a second begin or a stray end of
// the page changes nothing.
TEST_F(HostCallRouterTest, APageEditIsOneEditAndTheFollowersItMovesJoinIt) {
  mRouter.SetEditorOpen(true);
  OnEditorThread([this] {
    mRouter.BeginEdit(0);
    mRouter.BeginEdit(0);
    mRouter.ReportValue(0, 0.1);
    mRouter.ReportValue(1, 0.1);
    mRouter.BeginEdit(2);
    mRouter.ReportValue(0, 0.2);
    mRouter.ReportValue(1, 0.2);
    mRouter.EndEdit(0);
    mRouter.ReportValue(1, 0.3);
    mRouter.EndEdit(2);
    mRouter.EndEdit(2);
    mRouter.ReportValue(1, 0.4);
  });
  EXPECT_EQ(mMade, (std::vector<std::string>{"begin 0", "value 0", "begin 1", "value 1", "begin 2", "value 0",
                                             "value 1", "end 0", "value 1", "end 2", "end 1", "begin 1", "value 1",
                                             "end 1"}));
}

// As the editor closes, the host's UI thread ends what the page could not.
TEST_F(HostCallRouterTest, EditsLeftOpenAreEndedAtOnce) {
  mRouter.SetHostCallsOnUiThread(true);
  OnEditorThread([this] {
    mRouter.BeginEdit(2);
    mRouter.ReportValue(1, 0.5);
  });
  mRouter.RunQueued();
  mMade.clear();
  mRouter.SetHostCallsOnUiThread(false);
  mRouter.EndOpenEdits();
  EXPECT_EQ(mMade, (std::vector<std::string>{"end 1", "end 2"}));
  mMade.clear();
  mRouter.ReportValue(2, 0.5);
  EXPECT_EQ(mMade, (std::vector<std::string>{"begin 2", "value 2", "end 2"}));
}

TEST_F(HostCallRouterTest, EditorThreadCallsWaitForTheHostsUiThreadOnlyWhileItCallsBack) {
  mRouter.SetHostCallsOnUiThread(true);
  mRouter.Route({.kind = Kind::kUpdateDisplay});  // not the editor thread: made at once
  OnEditorThread([this] {
    mRouter.Route({.kind = Kind::kLatencyChanged});
    mRouter.ReportValue(0, 0.5);
  });
  EXPECT_EQ(mMade, (std::vector<std::string>{"display 0"}));
  mRouter.RunQueued();
  EXPECT_EQ(mMade, (std::vector<std::string>{"display 0", "latency 0", "begin 0", "value 0", "end 0"}));

  mMade.clear();
  mRouter.SetHostCallsOnUiThread(false);
  OnEditorThread([this] { mRouter.Route({.kind = Kind::kLatencyChanged}); });
  EXPECT_EQ(mMade, (std::vector<std::string>{"latency 0"}));
}

TEST_F(HostCallRouterTest, UiThreadOnlyCallsAreDroppedWhenTheHostDoesNotCallBack) {
  mRouter.RouteToUiThreadOnly({.kind = Kind::kResizeView, .width = 400, .height = 300});
  mRouter.RunQueued();
  EXPECT_TRUE(mMade.empty());
  mRouter.SetHostCallsOnUiThread(true);
  mRouter.RouteToUiThreadOnly({.kind = Kind::kResizeView, .width = 400, .height = 300});
  EXPECT_TRUE(mMade.empty());
  mRouter.RunQueued();
  EXPECT_EQ(mMade, (std::vector<std::string>{"size 0"}));
}

TEST_F(HostCallRouterTest, MarkedLatencyChangesAreToldOnceEach) {
  mRouter.TellPendingLatency();
  mRouter.MarkLatencyChanged();
  mRouter.MarkLatencyChanged();
  mRouter.TellPendingLatency();
  mRouter.TellPendingLatency();
  EXPECT_EQ(mMade, (std::vector<std::string>{"latency 0"}));
}

}  // namespace
}  // namespace qt
