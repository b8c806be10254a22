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
      mIdleTimer(mEditorLoop.AddTimer(kIdlePeriod, [this] { SendMetersAndCurve(); })),
      mHostId(kHostUnknown) {}

IPlugAPIBase::~IPlugAPIBase() { mEditorLoop.RemoveTimer(mIdleTimer); }

void IPlugAPIBase::SetParamFromNormalized(int paramIdx, double normalized) {
  if (!IsParamIndex(paramIdx)) return;
  IParam& param = ParamAt(paramIdx);
  StoreParamValue(param, ParamFromNormalized(param, normalized));
  InformHostOfParamChange(paramIdx, normalized);
  ApplyParamChange(paramIdx, kSourceEditor, -1);
}

void IPlugAPIBase::SendMetersAndCurve() {}

void IPlugAPIBase::SetHost(std::string_view productName) { mHostId.Store(LookUpHost(productName)); }

}  // namespace qt
