#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/EditorLoop.h"
#include "platform/framework/HostCallRouter.h"
#include "platform/framework/IPluginBase.h"
#include "platform/framework/InstanceInfo.h"
#include "platform/framework/ThreadMark.h"

namespace qt {

// The host-facing plug-in: parameter changes that the host must hear of, the host's identity, and
// the instance's editor work on its editor loop, with the 50 ms timer that runs the idle operation
// while the editor is open. With the editor closed an instance costs the loop nothing periodic:
// work that arises on the audio thread is raised as a notice, which the loop's one look for all
// instances picks up. A format wrapper derives from this class (and from IPlugProcessor) and
// implements the host notices.
class IPlugAPIBase : public IPluginBase {
 public:
  static constexpr EditorLoop::Duration kIdlePeriod{50};

  // The instance's editor work runs on info.editorLoop; without a loop this throws
  // std::invalid_argument.
  IPlugAPIBase(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugAPIBase() override;

  // Ends every task, tick and notice of this instance on the loop (waiting for one that runs) and
  // closes the editor; the instance is then safe to tear down. Idempotent.
  void StopEditorWork();
  // Queues a task, or adds a timer, for the editor thread. Each run holds the instance
  // (RetainForEditorWork) and is skipped when it is going away; none runs after StopEditorWork.
  void PostToEditor(EditorLoop::Task task);
  EditorLoop::TimerId AddEditorTimer(EditorLoop::Duration period, EditorLoop::Task tick);
  // PostToEditor for what the page's web view reports; such tasks are dropped unrun once the host
  // begins to close the editor.
  void PostFromPage(EditorLoop::Task task);
  EditorLoop& Loop() const { return mEditorLoop; }

  // Sets a parameter as the page or a link does: value := (max - min) x normalized + min by the
  // store rule, the host is told normalized (not while the page's preset is restored), then
  // ApplyParamChange(paramIdx, kSourceEditor, -1) runs to its end. Nothing for an index outside
  // the parameters. Any thread.
  void SetParamFromNormalized(int paramIdx, double normalized);
  // The first half of a link's follower step: value stored by the store rule; returns the stored
  // value's normalised form, clamped to 0..1, which the follower is then set from.
  double StoreForNormalized(int paramIdx, double value);

  // Editor thread: runs `restore`, the restore of a preset the page asked for, which says whether
  // it restored one. The host hears of no value while it runs, and after a restore at once of
  // every value it changed (InformHostOfRestoredValues).
  void RestoreFromEditor(const std::function<bool()>& restore);

  // A value the host set, for the page: sent as "SPVFD" at the next tick of the 50 ms timer with
  // the value the parameter holds then. Allocates nothing and locks nothing, so any thread may queue.
  void QueueParamValueForEditor(int paramIdx);

  // The framework's code for the host application (HostLookup.h).
  int HostId() const { return mHostId.Load(); }

  // The idle operation, run by every tick of the 50 ms timer on the editor loop while the editor is
  // open, and once as it opens, before anything reaches the page, to let go of what was collected
  // while it was closed. The framework's version does nothing.
  virtual void SendMetersAndCurve();

  // The name of the host's track that holds this instance, UTF-8; empty until the host tells it.
  virtual std::string HostTrackName() const;

  // Whether the format announces every parameter (kSourceAnnouncement) once the host has
  // initialised the instance. On unless the plug-in turned it off at construction.
  bool AnnouncesAllParamsOnInit() const { return mAnnouncesAllParamsOnInit; }

  // The editor's size in pixels: as the configuration opens it, then as last resized.
  int EditorWidth() const { return mEditorWidth.Load(); }
  int EditorHeight() const { return mEditorHeight.Load(); }
  // Editor thread: the size, each side clamped to the configured editor limits, goes to the web
  // view, and the host is asked for it when it differs from the size last asked for.
  void ResizeEditorView(int width, int height);
  // Editor thread: the host resized the window that holds the editor. The framework's version
  // gives the web view that size.
  virtual void ResizeEditorToHostWindow(int width, int height);

 protected:
  void SetAnnouncesAllParamsOnInit(bool announces) { mAnnouncesAllParamsOnInit = announces; }

  // Wrappers: the host's product name, when they learn it.
  void SetHost(std::string_view productName);

  // Wrappers: whether the editor process can run here; when it cannot, says so once per process in
  // one line on standard error, since the host shows no editor then.
  static bool EditorCanOpen();
  // Wrappers: the web view of the page in the editor process embedded in the X11 window `window` at
  // the editor's size (a test may give the page another end), and opening the editor in it on the
  // editor thread.
  virtual MakeWebView EditorProcessWebView(std::uint32_t window);
  void OpenEditorInWindow(std::uint32_t window);
  // Wrappers, at construction: the instance's calls into the host, which the editor's page reports
  // to and its close ends.
  void SetHostCalls(HostCallRouter& hostCalls) { mHostCalls = &hostCalls; }
  // Wrappers, on the host's UI thread as it closes the editor: the page's messages are dropped from
  // now on, its queued tasks are discarded, and the web view closes on the editor thread. A task of
  // the page that runs is waited for, so that what it reported is complete (its host calls wait for
  // this thread); then what waits for the host is made here and every gesture it heard begin ends.
  // The waits end at one deadline, kCloseWait away: a task or call still held in the host then (by
  // a lock of its own around the close) is left behind and reaches the host no more for the page.
  void CloseEditorOnHost();

  // Any thread, lock-free and without a system call (the audio thread): OnEditorNotice runs on the
  // editor thread at the loop's next look for notices, once however often it was raised meanwhile.
  void RaiseEditorNotice() { mNotice.Raise(); }
  // Editor thread: what was raised. The framework's version does nothing.
  virtual void OnEditorNotice();

  void OnEditorOpened() override;
  void OnEditorClosed() override;

  // The page moved a control: the normalised setter, the store rule once more with the same value,
  // then the editor-side notice; the host hears of the value with the follower it moved, at once.
  // Begin and end of a change go to the host. Editor thread.
  void SendParameterValueFromUI(int paramIdx, double normalized) override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  // Formats whose host holds the instance by reference count keep it alive for the length of each
  // editor task: true when a hold was taken, false when the instance is already going away.
  // Instances owned by their caller need nothing.
  virtual bool RetainForEditorWork();
  virtual void ReleaseFromEditorWork();

  // Host request for a new editor size (VST 3: the plug-in frame's resize; VST 2: the size-window
  // request). Editor thread. The framework's version asks nothing.
  virtual void RequestHostEditorSize(int width, int height);

  // Host notice of a new normalised parameter value (VST 3: a value change through the component
  // handler, no begin/end; VST 2: automate). Runs on the thread that set the parameter: the editor
  // thread, a restoring thread, or the audio thread when automation of a link leader moves its follower.
  virtual void InformHostOfParamChange(int paramIdx, double normalized) = 0;
  // Host notices that the user begins or ends changing a parameter in the page. Editor thread.
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  // Host notice that every change the page began is over: its page went. Editor thread, or the
  // thread ending the instance. The framework's version does nothing.
  virtual void EndInformHostOfPageParamChanges();
  // Host notice, after a preset the page asked for was restored, of the parameters whose values
  // it changed (index order, possibly none): all at once, not as an edit per value. Editor thread.
  virtual void InformHostOfRestoredValues(const std::vector<int>& changed) = 0;

 private:
  void OnIdleTick();
  void SendQueuedParamValues();

  // Whose tasks carry what the page reported.
  EditorLoop::Owner PageOwner() const { return &mPageTasks; }
  EditorLoop::Task Holding(EditorLoop::Task task);

  EditorLoop& mEditorLoop;
  HostCallRouter* mHostCalls = nullptr;
  // Set while a preset the page asked for is restored.
  ThreadMark mEditorRestoreThread;
  const char mPageTasks = 0;
  EditorLoop::Notice mNotice;
  RelaxedAtomic<EditorLoop::TimerId> mIdleTimer{0};
  RelaxedAtomic<int> mHostId;
  bool mAnnouncesAllParamsOnInit = true;
  RelaxedAtomic<int> mEditorWidth;
  RelaxedAtomic<int> mEditorHeight;
  // Per parameter: a value queued for the page.
  std::unique_ptr<RelaxedAtomic<bool>[]> mQueuedForEditor;
  // The size last asked of the host, editor thread only.
  int mAskedWidth;
  int mAskedHeight;
};

}  // namespace qt
