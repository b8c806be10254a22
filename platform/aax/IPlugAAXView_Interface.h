#pragma once

#include <cstdint>

namespace qt::aax {

class AAX_IViewContainer;

// The effect's view object for the AAX editor: the host's view container of the open editor, null
// while no view is stored. Used on the host's user-interface thread only.
class IPlugAAXView_Interface {
 public:
  virtual ~IPlugAAXView_Interface() = default;
  virtual void SetControlHighlight(int paramIdx, bool highlighted, std::int32_t colour);

  AAX_IViewContainer* ViewContainer() const { return mViewContainer; }
  void SetViewContainer(AAX_IViewContainer* container) { mViewContainer = container; }

 private:
  AAX_IViewContainer* mViewContainer = nullptr;
};

}  // namespace qt::aax
