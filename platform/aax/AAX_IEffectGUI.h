#pragma once

#include <cstdint>

#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/aax/AAX_IViewContainer.h"

namespace qt::aax {

// The editor object the host makes with the editor's create procedure, bound to one effect object.
// Every call comes on the host's user-interface thread. It holds one reference at creation; the
// last Release ends it.
class AAX_IEffectGUI {
 public:
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

  // The effect object this editor shows; held until Uninitialize.
  virtual AAX_Result Initialize(AAX_IEffectParameters* effect) = 0;
  virtual AAX_Result Uninitialize() = 0;
  // A container: create the view in it. Null: the host removed the view.
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;
  virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
  // The host's periodic call on its user-interface thread.
  virtual AAX_Result TimerWakeup() = 0;
  virtual AAX_Result SetControlHighlightInfo(const char* paramId, bool highlighted, std::int32_t colour) = 0;

 protected:
  ~AAX_IEffectGUI() = default;
};

}  // namespace qt::aax
