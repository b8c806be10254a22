#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/CloseWait.h"
#include "platform/framework/EditorLoop.h"
#include "platform/framework/HostCall.h"
#include "platform/framework/HostGestures.h"
#include "platform/webview/UniqueFd.h"

namespace qt {

// How a format wrapper's calls into the host reach it: in the order they were reported, one at a
// time, with no lock of ours held while `make` runs. Values and the page's gestures become begin,
// value and end calls as they are made (HostGestures), so what the host hears is well formed
// whichever thread reported it and however late the host's UI thread runs.
//
// A call reported on a host thread is made there, after what waits before it; when another thread
// is making calls at that moment (or the host calls us back from inside one), that thread makes it
// next. A call our editor thread reports waits for the host's UI thread while the host calls back
// there (a run loop, an idle call, a timer) and while the host closes the editor; otherwise it is
// made at once on the editor thread, for the page only while its editor is open. What waits for
// the host's UI thread, and the sizes of the open editor, are made on that thread only: another
// host thread makes its own calls past them. Once the host begins to end the instance nothing more
// is made.
//
// A close (of the instance or of the editor) waits for a call under way only until its deadline
// (kCloseWait): a host may hold its own lock around the close and take it in that call. Past it the
// close goes on, and the late call, once it returns into the router, makes nothing more; the
// wrapper keeps the router alive until then (the task making it holds the instance).
class HostCallRouter {
 public:
  using Call = HostCall;
  using MakeCall = std::function<void(const Call&)>;

  HostCallRouter(int paramCount, const EditorLoop& loop, MakeCall make);

  // A parameter's new normalised value; nothing for an index outside the parameters.
  void ReportValue(int paramIdx, double normalized);
  // The user begins or ends changing a parameter in the page.
  void BeginEdit(int paramIdx);
  void EndEdit(int paramIdx);
  // The page went (its process ended): every gesture it held or joined ends.
  void EndPageEdits();
  // A call made as it is.
  void Route(const Call& call);
  // Made only on the host's UI thread while the host calls back there; dropped otherwise, since
  // then no moment is safe for it (sizes of the open editor).
  void RouteToUiThreadOnly(const Call& call);

  // Editor thread, around one message of the page: what it reports for the host's UI thread is
  // made there as a whole, never in part (a leader's value without the follower it moved).
  void BeginPageMessage();
  void EndPageMessage();

  // Host UI thread, as the host opens the editor: whether it calls back on that thread, which is
  // the host's UI thread from now on.
  void OpenEditor(bool hostCallsBackOnUiThread);
  // Host UI thread, as the host begins to close the editor: from now on what our editor thread
  // reports waits for EndEditorClose.
  void BeginEditorClose();
  // Host UI thread, once the page can report nothing more: sizes asked for the editor are dropped;
  // what waits is made here, then every gesture the host heard begin ends. From now on our editor
  // thread's calls for the page are dropped. A call under way on another thread is waited for
  // until deadline; past it this thread makes the rest, and that call, once back, makes nothing.
  void EndEditorClose(CloseDeadline deadline);

  // Host UI thread: makes what waits, in order.
  void RunQueued();
  // Readable while calls wait for the host's UI thread, for its run loop to watch; -1 when none.
  int Descriptor() const { return mWakeUp.Get(); }

  // As the host starts the instance (again): our editor thread may call it.
  void OpenInstance();
  // As the host begins to end the instance: nothing more is made. A call of our editor thread that
  // is inside the host is waited for, at most kCloseWait (one made on this very thread cannot be).
  void CloseInstance();

  // Whether a close waits at this moment for a call under way: lets a test's host hold its call
  // until the close has begun to wait for it.
  bool CloseAwaitsCallUnderWay() const;

  // A latency change noticed where the host must not hear of it (the audio thread): lock-free.
  void MarkLatencyChanged() { mLatencyPending.Store(true); }
  // Routes one latency-changed call for every change marked since the last time. Editor thread.
  void TellPendingLatency();

 private:
  struct Entry {
    enum class Step { kCall, kValue, kPageBegin, kPageEnd, kPageGone };
    Step step;
    Call call{};
    bool uiThreadOnly = false;
    // Made only by the host's UI thread (or the editor's closer, which is on it).
    bool forUiThread = false;
    // Part of a page message still being reported: made once it is whole.
    bool held = false;
  };

  void Submit(Entry entry);
  // With the lock held: makes what waits (past what waits for the host's UI thread, unless on it),
  // unless a thread is making calls already (this one, called back by the host from inside a call,
  // or another): that one makes them next. Returns whether calls for the UI thread were left.
  bool Drain(std::unique_lock<std::mutex>& lock, bool onUiThread);
  // With the lock held: the calls of the drain whose turn it is, one at a time.
  void MakeCalls(std::unique_lock<std::mutex>& lock, std::uint64_t turn, bool onUiThread);
  // With the lock held: until no call of the editor thread (or, with anyThread, of any thread) is
  // under way, at most until deadline; whether none is. One made on this very thread cannot be
  // waited for.
  bool WaitForTheCallUnderWay(std::unique_lock<std::mutex>& lock, CloseDeadline deadline, bool anyThread);
  // With the lock held: the drain under way makes nothing more once its call returns.
  void LeaveTheCallUnderWayBehind();
  // With the lock held.
  bool EditorThreadMayMake(const Entry& entry) const;
  void ReleaseHeld();
  void StepsOf(const Entry& entry, std::vector<Call>& calls);
  void WakeUpUiThread();

  const EditorLoop& mLoop;
  MakeCall mMake;
  UniqueFd mWakeUp;

  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<Entry> mWaiting;
  HostGestures mGestures;
  // The calls of the entry being made and the next of them; only the thread whose turn it is to
  // make calls touches them.
  std::vector<Call> mMaking;
  std::size_t mNextCall = 0;
  std::thread::id mUiThread;
  bool mWaitForUiThread = false;
  bool mPageMessageOpen = false;
  bool mEditorClosing = false;
  bool mEditorOpen = false;
  bool mInstanceLive = true;
  bool mDraining = false;
  bool mEditorThreadDraining = false;
  std::thread::id mDrainingThread;
  // Counts the drains begun; a drain whose turn has passed (a close left it behind) stops.
  std::uint64_t mDrainTurn = 0;
  int mClosersWaiting = 0;

  RelaxedAtomic<bool> mLatencyPending{false};
};

}  // namespace qt
