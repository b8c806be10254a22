#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "dsp/RelaxedAtomic.h"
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
// made at once on the editor thread, for the page only while its editor is open. Once the host
// begins to end the instance nothing more is made, and our editor thread's call under way is
// waited for.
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

  // Host UI thread, as the host opens the editor: whether it calls back on that thread.
  void OpenEditor(bool hostCallsBackOnUiThread);
  // Host UI thread, as the host begins to close the editor: from now on what our editor thread
  // reports waits for EndEditorClose.
  void BeginEditorClose();
  // Host UI thread, once the page can report nothing more: sizes asked for the editor are dropped;
  // what waits is made here, then every gesture the host heard begin ends. From now on our editor
  // thread's calls for the page are dropped.
  void EndEditorClose();

  // Host UI thread: makes what waits, in order.
  void RunQueued();
  // Readable while calls wait for the host's UI thread, for its run loop to watch; -1 when none.
  int Descriptor() const { return mWakeUp.Get(); }

  // As the host starts the instance (again): our editor thread may call it.
  void OpenInstance();
  // As the host begins to end the instance: nothing more is made, and when this returns no call
  // of our editor thread is inside the host (one made on this very thread cannot be waited for).
  void CloseInstance();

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
  };

  void Submit(const Entry& entry);
  // With the lock held: makes what waits, unless a thread is making calls already (this one, called
  // back by the host from inside a call, or another): that one makes them next.
  void Drain(std::unique_lock<std::mutex>& lock);
  // With the lock held: a call our editor thread is making ends first (one made on this very
  // thread cannot be waited for).
  void WaitForTheEditorThreadsCall(std::unique_lock<std::mutex>& lock);
  // With the lock held.
  bool EditorThreadMayMake(const Entry& entry) const;
  void StepsOf(const Entry& entry, std::vector<Call>& calls);
  void WakeUpUiThread();

  const EditorLoop& mLoop;
  MakeCall mMake;
  UniqueFd mWakeUp;

  std::mutex mMutex;
  std::condition_variable mChanged;
  std::deque<Entry> mWaiting;
  HostGestures mGestures;
  // The calls of the entry being made; only the thread making calls touches it.
  std::vector<Call> mMaking;
  bool mWaitForUiThread = false;
  bool mEditorClosing = false;
  bool mEditorOpen = false;
  bool mInstanceLive = true;
  bool mDraining = false;
  bool mEditorThreadDraining = false;

  RelaxedAtomic<bool> mLatencyPending{false};
};

}  // namespace qt
