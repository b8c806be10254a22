/*
 * AAX editor object that joins the host's view container to the effect. Initialize holds a
 * reference on the effect as IPlugAAX. SetViewContainer makes an X11 child window inside the
 * host's window and gives the effect a factory for a ProcessWebView placed in it. RemoveView and
 * Uninitialize undo these in reverse order. TimerWakeup runs the effect's queued host calls and
 * resizes the child window to any size asked for. The object deletes itself on its last Release.
 */
#include "platform/aax/AAX_CEffectGUI_IPLUG.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/aax/IPlugAAX.h"
#include "platform/webview/EditorProcessLocation.h"
#include "platform/webview/ProcessWebView.h"
#include "platform/webview/X11ChildWindow.h"

namespace qt {

using namespace aax;

namespace {

constexpr std::size_t kMaxParamIdLength = 16;

}  // namespace

// The host's calls that do work end any exception as their failure: nothing may unwind into the host.
void* AAX_CEffectGUI_IPLUG::Create() try {
  // The cast to AAX_IEffectGUI comes before void*, so the host gets a pointer to that interface.
  return static_cast<AAX_IEffectGUI*>(new AAX_CEffectGUI_IPLUG());
} catch (...) {
  return nullptr;
}

AAX_CEffectGUI_IPLUG::AAX_CEffectGUI_IPLUG() = default;

// A host that never called Uninitialize still has the view removed and the effect reference
// dropped here.
AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG() { Uninitialize(); }

std::uint32_t AAX_CEffectGUI_IPLUG::AddRef() { return mRefCount.Add(); }

std::uint32_t AAX_CEffectGUI_IPLUG::Release() {
  const std::uint32_t remaining = mRefCount.Release();
  // The count is copied before the delete, so nothing of this object is read afterwards.
  if (remaining == 0) delete this;
  return remaining;
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(AAX_IEffectParameters* effect) try {
  // Re-initialising first drops any view and the effect held before.
  Uninitialize();
  mPlug = dynamic_cast<IPlugAAX*>(effect);
  // An effect of another class fails here with no reference taken.
  if (mPlug == nullptr) return AAX_ERROR_NULL_OBJECT;
  mPlug->AddRef();
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize() try {
  if (mPlug == nullptr) return AAX_SUCCESS;
  RemoveView();
  // mPlug is already null when Release runs.
  std::exchange(mPlug, nullptr)->Release();
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(AAX_IViewContainer* container) try {
  // Each new container replaces the old view, and a null one only removes it. A missing editor,
  // window or web view still answers success, with no view opened.
  RemoveView();
  if (container == nullptr || mPlug == nullptr || !mPlug->Config().hasEditor) return AAX_SUCCESS;
  void* window = container->GetPtr();
  if (window == nullptr) return AAX_SUCCESS;
  WebViewEditorDelegate::MakeWebView make =
      MakeWebViewFor(reinterpret_cast<std::uintptr_t>(window), mPlug->EditorWidth(), mPlug->EditorHeight());
  if (!make) return AAX_SUCCESS;
  mPlug->OnViewCreated(*container, make);
  // Set only after OnViewCreated, so RemoveView calls OnViewRemoved only for a view that was
  // handed over.
  mViewOpen = true;
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

void AAX_CEffectGUI_IPLUG::RemoveView() {
  if (!mViewOpen) return;
  mViewOpen = false;
  mPlug->OnViewRemoved();
  // The child window goes after the effect has dropped the page inside it.
  mWindow.reset();
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* size) const {
  if (size == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  if (mPlug == nullptr) return AAX_ERROR_NULL_OBJECT;
  *size = AAX_Point{static_cast<float>(mPlug->EditorHeight()), static_cast<float>(mPlug->EditorWidth())};
  return AAX_SUCCESS;
}

// Our window in the host's follows the size the host was asked for, as the page inside it does.
AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup() try {
  if (mPlug == nullptr) return AAX_SUCCESS;
  const std::optional<AAX_Point> asked = mPlug->RunHostCalls();
  // RunHostCalls yields a size only when one was asked for; without a child window nothing is
  // resized.
  if (asked && mWindow) mWindow->Resize(static_cast<int>(asked->horz), static_cast<int>(asked->vert));
  return AAX_SUCCESS;
} catch (...) {
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}

AAX_Result AAX_CEffectGUI_IPLUG::SetControlHighlightInfo(const char* paramId, bool highlighted, std::int32_t colour) {
  IPlugAAXView_Interface* view = mPlug != nullptr ? mPlug->GetEmbeddedAaxView() : nullptr;
  if (view == nullptr) return AAX_ERROR_INVALID_PARAMETER_ID;
  int number = 0;
  if (paramId != nullptr) {
    // strnlen caps the read at 17 characters for an unterminated id. Non-digit or overflowing text
    // leaves number at 0, so nothing is highlighted. Ids count from 1: "3" highlights control 2.
    const std::string_view text(paramId, strnlen(paramId, kMaxParamIdLength + 1));
    std::from_chars(text.data(), text.data() + text.size(), number);
  }
  if (number != 0) view->SetControlHighlight(number - 1, highlighted, colour);
  return AAX_SUCCESS;
}

WebViewEditorDelegate::MakeWebView AAX_CEffectGUI_IPLUG::MakeWebViewFor(std::uint64_t window, int width, int height) {
  // The empty function tells SetViewContainer to open no view.
  if (!EditorProcessCanRun()) {
    std::fputs("QuorvaTrelix: the editor cannot be shown: its editor process cannot run on this system\n", stderr);
    return {};
  }
  mWindow = X11ChildWindow::Create(static_cast<std::uint32_t>(window), width, height);
  if (!mWindow) return {};
  const WebViewWindow place{mWindow->Id(), width, height};
  IPlugAAX* plug = mPlug;
  // Captures the effect pointer and the placement by value. Tasks the page posts go through
  // PostFromPage.
  return [plug, place](IWebViewListener& listener) -> std::unique_ptr<IWebView> {
    const auto post = [plug](EditorLoop::Task task) { plug->PostFromPage(std::move(task)); };
    return std::make_unique<ProcessWebView>(listener, post, ChildCommand{EditorProcessPath(), {}}, place);
  };
}

}  // namespace qt
