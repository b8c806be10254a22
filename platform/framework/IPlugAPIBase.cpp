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

EditorLoop& RequireLoop(const InstanceInfo& info) {
  if (info.editorLoop == nullptr) throw std::invalid_argument("an instance needs an editor loop");
  return *info.editorLoop;
}

}  // namespace

IPlugAPIBase::IPlugAPIBase(const InstanceInfo& info, const PluginConfig& config)
    : IPluginBase(config),
      mEditorLoop(RequireLoop(info)),
      mHostId(kHostUnknown),
      mEditorWidth(Config().editorWidth),
      mEditorHeight(Config().editorHeight),
      mQueuedForEditor(std::make_unique<RelaxedAtomic<bool>[]>(static_cast<std::size_t>(NParams()))),
      mAskedWidth(Config().editorWidth),
      mAskedHeight(Config().editorHeight) {}

IPlugAPIBase::~IPlugAPIBase() { StopEditorWork(); }

void IPlugAPIBase::StartEditorWork() { AddEditorTimer(kIdlePeriod, [this] { OnIdleTick(); }); }

// With no task of ours running, the web view may close here; what its reader posted meanwhile
// finds the instance going away, and the second removal drops it.
void IPlugAPIBase::StopEditorWork() {
  mEditorLoop.RemoveOwner(this);
  CloseEditor();
  mEditorLoop.RemoveOwner(this);
}

void IPlugAPIBase::PostToEditor(EditorLoop::Task task) {
  mEditorLoop.Post(
      [this, task = std::move(task)] {
        if (!RetainForEditorWork()) return;
        task();
        ReleaseFromEditorWork();  // may end the instance: nothing of it is touched after this
      },
      this);
}

EditorLoop::TimerId IPlugAPIBase::AddEditorTimer(EditorLoop::Duration period, EditorLoop::Task tick) {
  return mEditorLoop.AddTimer(
      period,
      [this, tick = std::move(tick)] {
        if (!RetainForEditorWork()) return;
        tick();
        ReleaseFromEditorWork();
      },
      this);
}

bool IPlugAPIBase::RetainForEditorWork() { return true; }
void IPlugAPIBase::ReleaseFromEditorWork() {}

void IPlugAPIBase::SetParamFromNormalized(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  if (!mEditorRestoreThread.IsThisThread()) InformHostOfParamChange(paramIdx, normalized);
  ApplyParamChange(paramIdx, kSourceEditor, -1);
}

double IPlugAPIBase::StoreForNormalized(int paramIdx, double value) {
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, value);
  return std::clamp(ParamToNormalized(param, ConstrainParamValue(param, ParamValue(param))), 0.0, 1.0);
}

void IPlugAPIBase::RestoreFromEditor(const std::function<bool()>& restore) {
  const auto normalized = [this](int i) { return ParamToNormalized(ParamAt(i), ParamValue(ParamAt(i))); };
  std::vector<double> before;
  for (int i = 0; i < NParams(); ++i) before.push_back(normalized(i));
  bool restored = false;
  {
    const ThreadMark::Scope restoring(mEditorRestoreThread);
    restored = restore();
  }
  if (!restored) return;
  std::vector<int> changed;
  for (int i = 0; i < NParams(); ++i) {
    if (normalized(i) != before[static_cast<std::size_t>(i)]) changed.push_back(i);
  }
  InformHostOfRestoredValues(changed);
}

void IPlugAPIBase::QueueParamValueForEditor(int paramIdx) {
  if (IsParamIndex(paramIdx)) mQueuedForEditor[static_cast<std::size_t>(paramIdx)].Store(true);
}

void IPlugAPIBase::SendQueuedParamValues() {
  for (int i = 0; i < NParams(); ++i) {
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
  width = std::clamp(width, Config().minEditorWidth, Config().maxEditorWidth);
  height = std::clamp(height, Config().minEditorHeight, Config().maxEditorHeight);
  SetEditorViewSize(width, height);
  mEditorWidth.Store(width);
  mEditorHeight.Store(height);
  if (width == mAskedWidth && height == mAskedHeight) return;
  mAskedWidth = width;
  mAskedHeight = height;
  RequestHostEditorSize(width, height);
}

void IPlugAPIBase::ResizeEditorToHostWindow(int width, int height) { SetEditorViewSize(width, height); }

void IPlugAPIBase::RequestHostEditorSize(int, int) {}

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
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
  std::call_once(told, [] {
    std::fputs("QuorvaTrelix: the editor cannot be shown: its editor process cannot run on this system\n", stderr);
  });
  return false;
}

void IPlugAPIBase::OpenEditorInWindow(std::uint32_t window) {
  const WebViewWindow place{window, EditorWidth(), EditorHeight()};
  PostToEditor([this, place] {
    OpenEditor([this, place](::qt::IWebViewListener& listener) -> std::unique_ptr<IWebView> {
      const auto post = [this](EditorLoop::Task task) { PostToEditor(std::move(task)); };
      return std::make_unique<ProcessWebView>(listener, post, ChildCommand{EditorProcessPath(), {}}, place);
    });
  });
}

}  // namespace qt
