#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/EditorLoop.h"
#include "platform/framework/HostCallQueue.h"

namespace qt {

// How a format wrapper's calls into the host reach it. A value the plug-in sets on its own is an
// edit of its own (begin, value, end); inside an edit the page holds open it is one more step of
// that edit, and a link follower the page's edit moves joins it: its edit stays open until the
// page's last open edit ends. A call our editor thread makes while the host calls back on its UI
// thread (a run loop, an idle call) waits in a queue until it does; any other call is made at once,
// by `make`, on the calling thread. No lock of ours is held while `make` runs.
//
// Our editor thread calls the host for the page only while its editor is open, and for a latency
// change only until the host begins to end the instance; anything else it asks is dropped.
class HostCallRouter {
 public:
  using Call = HostCallQueue::Call;
  using MakeCall = std::function<void(const Call&)>;

  HostCallRouter(int paramCount, const EditorLoop& loop, MakeCall make);

  // A parameter's new normalised value; nothing for an index outside the parameters.
  void ReportValue(int paramIdx, double normalized);
  // The user begins or ends changing a parameter in the page. A second begin of an open edit, or
  // an end of none, is dropped.
  void BeginEdit(int paramIdx);
  void EndEdit(int paramIdx);
  // Ends every edit still open, on the calling thread: the host's UI thread as the editor closes.
  void EndOpenEdits();
  // Made now, or queued for the host's UI thread (above).
  void Route(const Call& call);
  // Queued for the host's UI thread; dropped when the host does not call back there, since then no
  // moment is safe for it.
  void RouteToUiThreadOnly(const Call& call);

  // Whether the host calls back on its UI thread (set while an editor is open there).
  void SetHostCallsOnUiThread(bool callsBack) { mQueue.SetAccepting(callsBack); }
  // Set as the host opens the editor, cleared as it begins to close it.
  void SetEditorOpen(bool open) { mEditorOpen.store(open); }
  // Cleared as the host begins to end the instance (set again if it starts it again): meanwhile no
  // call of our editor thread reaches it.
  void SetInstanceLive(bool live) { mInstanceLive.store(live); }
  // Host UI thread: makes the queued calls, in order.
  void RunQueued();
  // Readable while calls wait, for a host run loop to watch; -1 when there is none.
  int Descriptor() const { return mQueue.Descriptor(); }

  // A latency change noticed where the host must not hear of it (the audio thread).
  void MarkLatencyChanged() { mLatencyPending.Store(true); }
  // Routes one latency-changed call for every change marked since the last time. Editor thread.
  void TellPendingLatency();

 private:
  // What holds a parameter's edit open.
  enum Edit : int { kNoEdit, kPageEdit, kJoinedEdit };

  bool IsParamIndex(int paramIdx) const { return paramIdx >= 0 && paramIdx < mParamCount; }
  RelaxedAtomic<int>& EditOf(int paramIdx) { return mEdits[static_cast<std::size_t>(paramIdx)]; }
  bool PageEditOpen();
  // Ends the followers' edits once no page edit is open any more.
  void EndJoinedEdits();
  bool EditorThreadMayMake(const Call& call) const;

  int mParamCount;
  const EditorLoop& mLoop;
  MakeCall mMake;
  HostCallQueue mQueue;
  RelaxedAtomic<bool> mLatencyPending{false};
  // Sequentially consistent: a call of ours that looks after the host's close cleared them stays.
  std::atomic<bool> mEditorOpen{false};
  std::atomic<bool> mInstanceLive{true};
  // Per parameter, what holds its edit open.
  std::unique_ptr<RelaxedAtomic<int>[]> mEdits;
};

}  // namespace qt
