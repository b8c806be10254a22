#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/aax/AAX_IEffectGUI.h"
#include "platform/aax/LiveObjectCount.h"
#include "platform/framework/RefCount.h"
#include "platform/framework/WebViewEditorDelegate.h"

namespace qt {

class IPlugAAX;
class X11ChildWindow;

// The framework's AAX editor object: creates the editor's view in the host's container and answers
// the host's questions about it, all on the host's user-interface thread. The page lives in our
// editor process, embedded in a window of ours inside the container's native window.
class AAX_CEffectGUI_IPLUG : public aax::AAX_IEffectGUI {
 public:
  // The editor create procedure: a new editor object carrying one reference.
  static void* Create();

  AAX_CEffectGUI_IPLUG();
  virtual ~AAX_CEffectGUI_IPLUG();
  AAX_CEffectGUI_IPLUG(const AAX_CEffectGUI_IPLUG&) = delete;
  AAX_CEffectGUI_IPLUG& operator=(const AAX_CEffectGUI_IPLUG&) = delete;

  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  // The effect must be the framework's AAX wrapper; anything else leaves the editor unbound.
  aax::AAX_Result Initialize(aax::AAX_IEffectParameters* effect) override;
  aax::AAX_Result Uninitialize() override;
  // With a native window (and an editor to show) the editor opens in it, and the container is
  // stored in the effect's view object; otherwise nothing happens. Null removes the view.
  aax::AAX_Result SetViewContainer(aax::AAX_IViewContainer* container) override;
  // The effect's current editor size.
  aax::AAX_Result GetViewSize(aax::AAX_Point* size) const override;
  aax::AAX_Result TimerWakeup() override;
  // The identifier names parameter n (1-based, as the host knows them); index n - 1 is highlighted
  // through the effect's view object. Without a view object: AAX_ERROR_INVALID_PARAMETER_ID.
  aax::AAX_Result SetControlHighlightInfo(const char* paramId, bool highlighted, std::int32_t colour) override;

 protected:
  // Makes the web view for the page in the native window, at the editor's size: our editor process
  // in a window of ours inside it. Null when that window cannot be made.
  virtual WebViewEditorDelegate::MakeWebView MakeWebViewFor(std::uint64_t window, int width, int height);

 private:
  void RemoveView();

  aax::LiveObject mLiveObject;
  RefCount mRefCount;
  IPlugAAX* mPlug = nullptr;
  bool mViewOpen = false;
  std::unique_ptr<X11ChildWindow> mWindow;
};

}  // namespace qt
