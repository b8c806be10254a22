#include "platform/framework/IPlugAPIBase.h"

#include <stdexcept>

#include "platform/framework/HostLookup.h"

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
      mIdleTimer(mEditorLoop.AddTimer(kIdlePeriod, [this] { OnIdleTick(); })),
      mHostId(kHostUnknown),
      mEditorWidth(Config().editorWidth),
      mEditorHeight(Config().editorHeight),
      mAskedWidth(Config().editorWidth),
      mAskedHeight(Config().editorHeight) {}

IPlugAPIBase::~IPlugAPIBase() { mEditorLoop.RemoveTimer(mIdleTimer); }

void IPlugAPIBase::SetParamFromNormalized(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  InformHostOfParamChange(paramIdx, normalized);
  ApplyParamChange(paramIdx, kSourceEditor, -1);
}

void IPlugAPIBase::OnIdleTick() {
  RunQueuedScripts();
  SendMetersAndCurve();
}

void IPlugAPIBase::SendMetersAndCurve() {}

std::string IPlugAPIBase::HostTrackName() const { return {}; }

void IPlugAPIBase::ResizeEditorView(int width, int height) {
  SetEditorViewSize(width, height);
  mEditorWidth.Store(width);
  mEditorHeight.Store(height);
  if (width == mAskedWidth && height == mAskedHeight) return;
  mAskedWidth = width;
  mAskedHeight = height;
  RequestHostEditorSize(width, height);
}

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

}  // namespace qt
