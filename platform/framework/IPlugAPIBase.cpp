/*
 * Connects the plug-in to its host and to its editor loop. Every task, timer tick and notice it
 * puts on the loop is wrapped by Holding, so each run first takes a hold on the instance and then
 * gives it back. Each is filed under one of two owners, the instance or its page, so either group
 * can be removed at once. The page's parameter moves go through SetParamFromNormalized, which
 * stores, tells the host and applies. Values the host sets reach the page through per-parameter
 * flags that the idle timer drains, and that timer exists only between OnEditorOpened and
 * OnEditorClosed.
 */
#include "platform/framework/IPlugAPIBase.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/framework/HostLookup.h"
#include "platform/webview/EditorProcessLocation.h"
#include "platform/webview/ProcessWebView.h"

namespace qt {

namespace {

// Called from the initialiser list, so a missing loop throws before mEditorLoop, a reference, is
// bound to it.
EditorLoop& RequireLoop(const InstanceInfo& info) {
  if (info.editorLoop == nullptr) throw std::invalid_argument("an instance needs an editor loop");
  return *info.editorLoop;
}

}  // namespace

// Members initialise in declaration order, so mEditorLoop is bound before mNotice uses it.
// mQueuedForEditor holds one flag per parameter, counted here. mAskedWidth and mAskedHeight start
// at the configured size, so resizing to that size asks nothing of the host.
IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const PluginConfig& config)
    : IPluginBase(config),
      mEditorLoop(RequireLoop(info)),
      mNotice(mEditorLoop, Holding([this] { OnEditorNotice(); }), this),
      mHostId(kHostUnknown),
      mEditorWidth(Config().editorWidth),
      mEditorHeight(Config().editorHeight),
      mQueuedForEditor(std::make_unique<RelaxedAtomic<bool>[]>(static_cast<std::size_t>(NParams()))),
      mAskedWidth(Config().editorWidth),
      mAskedHeight(Config().editorHeight) {}

// Ends every queued task and tick before the instance's members go, so none can run against a
// destroyed instance.
IPlugAPIBase::~IPlugAPIBase() { StopEditorWork(); }

// With no task of ours running, the web view may close here; what its reader posted meanwhile
// finds the page silenced (or the instance going away), and the last removals wait for it.
void IPlugAPIBase::StopEditorWork() {
  // Stops the page from sending first, so it adds no new page tasks while the owners are being
  // removed.
  StopPageTraffic();
  mNotice.Stop();
  for (const EditorLoop::Owner owner : {EditorLoop::Owner(this), PageOwner()}) mEditorLoop.RemoveOwner(owner);
  CloseEditor();
  // Repeated after CloseEditor because closing may itself post tasks under either owner; without
  // this second pass they could still run later.
  for (const EditorLoop::Owner owner : {EditorLoop::Owner(this), PageOwner()}) mEditorLoop.RemoveOwner(owner);
}

EditorLoop::Task IPlugAPIBase::Holding(EditorLoop::Task task) {
  return [this, task = std::move(task)] {
    // When the instance is already going away, the task is dropped unrun.
    if (!RetainForEditorWork()) return;
    // Released however the task ends; may end the instance: nothing of it is touched after this.
    struct Hold {
      IPlugAPIBase& plug;
      ~Hold() { plug.ReleaseFromEditorWork(); }
    } hold{*this};
    task();
  };
}

void IPlugAPIBase::PostToEditor(EditorLoop::Task task) { mEditorLoop.Post(Holding(std::move(task)), this); }

// PageOwner is the address of mPageTasks and serves only as a key. It lets the page's tasks be
// removed without touching the instance's own.
void IPlugAPIBase::PostFromPage(EditorLoop::Task task) { mEditorLoop.Post(Holding(std::move(task)), PageOwner()); }

EditorLoop::TimerId IPlugAPIBase::AddEditorTimer(EditorLoop::Duration period, EditorLoop::Task tick) {
  // Each tick is wrapped on its own, so every tick takes and gives back its own hold.
  return mEditorLoop.AddTimer(period, Holding(std::move(tick)), this);
}

void IPlugAPIBase::CloseEditorOnHost() {
  // One deadline, taken first, bounds both the wait for a running page task and EndEditorClose.
  const CloseDeadline deadline = CloseDeadlineFromNow();
  mHostCalls->BeginEditorClose();
  StopPageTraffic();
  mEditorLoop.RemoveOwner(PageOwner(), deadline);
  // The web view closes on the editor thread, not on this host UI thread.
  PostToEditor([this] { CloseEditor(); });
  mHostCalls->EndEditorClose(deadline);
}

void IPlugAPIBase::OnEditorNotice() {}

// Ticks while the editor was closed would have sent nothing and only let go of the peaks and the
// curve mark: one such tick now, so the first shown tick covers the open editor's time only.
void IPlugAPIBase::OnEditorOpened() {
  OnIdleTick();
  // The timer id is kept so that OnEditorClosed can remove this timer.
  mIdleTimer.Store(AddEditorTimer(kIdlePeriod, [this] { OnIdleTick(); }));
}

// The page may have gone in the middle of a drag (its process ended): the host hears its end now.
void IPlugAPIBase::OnEditorClosed() {
  // Exchange takes the id and clears it in one step, so a second close finds 0 and removes
  // nothing.
  if (const EditorLoop::TimerId timer = mIdleTimer.Exchange(0)) mEditorLoop.RemoveTimer(timer);
  EndInformHostOfPageParamChanges();
}

void IPlugAPIBase::EndInformHostOfPageParamChanges() {}

bool IPlugAPIBase::RetainForEditorWork() { return true; }
void IPlugAPIBase::ReleaseFromEditorWork() {}

void IPlugAPIBase::SetParamFromNormalized(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  // While RestoreFromEditor's restore runs on this thread, the host is not told here; it hears
  // afterwards through InformHostOfRestoredValues.
  if (!mEditorRestoreThread.IsThisThread()) InformHostOfParamChange(paramIdx, normalized);
  ApplyParamChange(paramIdx, kSourceEditor, -1);
}

double IPlugAPIBase::StoreForNormalized(int paramIdx, double value) {
  // No index check here: the caller must pass a valid index.
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, value);
  // The value is constrained before it is normalised, and the clamp keeps the result in 0..1 even
  // if normalising falls just outside that range.
  return std::clamp(ParamToNormalized(param, ConstrainParamValue(param, ParamValue(param))), 0.0, 1.0);
}

void IPlugAPIBase::RestoreFromEditor(const std::function<bool()>& restore) {
  // Values are compared exactly. For example, if parameters 1 and 3 move during the restore,
  // changed is {1, 3}. A value that is set but ends where it began is not reported.
  const auto normalized = [this](int i) { return ParamToNormalized(ParamAt(i), ParamValue(ParamAt(i))); };
  std::vector<double> before;
  for (int i = 0; i < NParams(); ++i) before.push_back(normalized(i));
  bool restored = false;
  {
    // The mark covers only this thread and only this block.
    const ThreadMark::Scope restoring(mEditorRestoreThread);
    restored = restore();
  }
  // A restore that reports failure tells the host nothing, even if it moved some values.
  if (!restored) return;
  std::vector<int> changed;
  for (int i = 0; i < NParams(); ++i) {
    if (normalized(i) != before[static_cast<std::size_t>(i)]) changed.push_back(i);
  }
  InformHostOfRestoredValues(changed);
}

void IPlugAPIBase::QueueParamValueForEditor(int paramIdx) {
  // Only a flag is set. The value is read at send time, so several host sets between two ticks
  // send one message with the latest value.
  if (IsParamIndex(paramIdx)) mQueuedForEditor[static_cast<std::size_t>(paramIdx)].Store(true);
}

void IPlugAPIBase::SendQueuedParamValues() {
  for (int i = 0; i < NParams(); ++i) {
    // The flag is cleared before sending, so a set that arrives during the send is queued again
    // for the next tick instead of being lost.
    if (mQueuedForEditor[static_cast<std::size_t>(i)].Exchange(false)) {
      SendParamValueToEditor(i, ParamValue(ParamAt(i)), false);
    }
  }
}

void IPlugAPIBase::OnIdleTick() {
  SendQueuedParamValues();
  RunQueuedScripts();
  SendMetersAndCurve();
}

void IPlugAPIBase::SendMetersAndCurve() {}

std::string IPlugAPIBase::HostTrackName() const { return {}; }

void IPlugAPIBase::ResizeEditorView(int width, int height) {
  // Example: with a width range of 400..1200, a request of 1500 gives 1200.
  width = std::clamp(width, Config().minEditorWidth, Config().maxEditorWidth);
  height = std::clamp(height, Config().minEditorHeight, Config().maxEditorHeight);
  SetEditorViewSize(width, height);
  // The stored size follows every resize. The host is asked only when the size differs from the
  // last one asked, so repeating a size asks nothing.
  mEditorWidth.Store(width);
  mEditorHeight.Store(height);
  if (width == mAskedWidth && height == mAskedHeight) return;
  mAskedWidth = width;
  mAskedHeight = height;
  RequestHostEditorSize(width, height);
}

// Leaves both the stored size and the last asked size as they are.
void IPlugAPIBase::ResizeEditorToHostWindow(int width, int height) { SetEditorViewSize(width, height); }

void IPlugAPIBase::RequestHostEditorSize(int, int) {}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  // Ended however the message ends.
  struct PageMessage {
    HostCallRouter* hostCalls;
    explicit PageMessage(HostCallRouter* calls) : hostCalls(calls) {
      // mHostCalls stays null until SetHostCalls, and then the bracket does nothing.
      if (hostCalls != nullptr) hostCalls->BeginPageMessage();
    }
    ~PageMessage() {
      if (hostCalls != nullptr) hostCalls->EndPageMessage();
    }
    PageMessage(const PageMessage&) = delete;
    PageMessage& operator=(const PageMessage&) = delete;
  } message(mHostCalls);
  SetParamFromNormalized(paramIdx, normalized);
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  SendLinkedParamToEditor(paramIdx, kSourceEditor);
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx) {
  if (IsParamIndex(paramIdx)) BeginInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx) {
  if (IsParamIndex(paramIdx)) EndInformHostOfParamChange(paramIdx);
}

void IPlugAPIBase::SetHost(std::string_view productName) { mHostId.Store(LookUpHost(productName)); }

bool IPlugAPIBase::EditorCanOpen() {
  if (EditorProcessCanRun()) return true;
  static std::once_flag told;
  // The flag is static and call_once is thread-safe, so the line is written once per process
  // across all instances.
  std::call_once(told, [] {
    std::fputs("QuorvaTrelix: the editor cannot be shown: its editor process cannot run on this system\n", stderr);
  });
  return false;
}

IPlugAPIBase::MakeWebView IPlugAPIBase::EditorProcessWebView(std::uint32_t window) {
  // The size is taken when the maker is built, not when the editor opens.
  const WebViewWindow place{window, EditorWidth(), EditorHeight()};
  return [this, place](::qt::IWebViewListener& listener) -> std::unique_ptr<IWebView> {
    // The web view's reports are posted as page tasks, so closing and stopping can drop them.
    const auto post = [this](EditorLoop::Task task) { PostFromPage(std::move(task)); };
    return std::make_unique<ProcessWebView>(listener, post, ChildCommand{EditorProcessPath(), {}}, place);
  };
}

void IPlugAPIBase::OpenEditorInWindow(std::uint32_t window) {
  PostToEditor([this, make = EditorProcessWebView(window)] { OpenEditor(make); });
}

}  // namespace qt
