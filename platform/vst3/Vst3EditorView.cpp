/*
 * Runs the editor view as a reference-counted object that the host sees as an IPlugView and, on
 * Linux, as a run-loop event and timer handler. attached creates an X11 child window at the
 * plug-in's editor size and then asks the frame given earlier by setFrame for the host's run loop,
 * so setFrame must come first for listening to work. The view watches the host-call queue's
 * descriptor, or falls back to a 20 ms timer; both callbacks run the plug-in's queued host calls
 * on the host's UI thread. removed tells the plug-in, unregisters from the run loop and destroys
 * the window, and the destructor does the same if the host never called removed.
 */
#include "platform/vst3/Vst3EditorView.h"

#include <cstdint>
#include <cstring>

#include "platform/vst3/IPlugVST3.h"

namespace qt::vst3 {

using namespace Steinberg;

namespace {

// The run loop is asked to call back this often when it cannot watch the queue's descriptor.
constexpr Linux::TimerInterval kPollMilliseconds = 20;

}  // namespace

// The reference taken here is returned in the destructor, so the plug stays alive as long as the
// view does.
Vst3EditorView::Vst3EditorView(IPlugVST3& plug) : mPlug(plug) { mPlug.addRef(); }

Vst3EditorView::~Vst3EditorView() {
  // This tears down a view that is still attached, so the run loop is not left holding a pointer
  // to a deleted handler.
  if (mWindow) removed();
  mPlug.release();
}

tresult PLUGIN_API Vst3EditorView::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  void* found = nullptr;
  // FUnknown resolves to the IPlugView base, so both identifiers yield the same pointer.
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugView::iid)) {
    found = static_cast<IPlugView*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid)) {
    found = static_cast<Linux::IEventHandler*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid)) {
    found = static_cast<Linux::ITimerHandler*>(this);
  }
  *obj = found;
  if (found == nullptr) return kNoInterface;
  // Each interface handed out carries its own reference; on failure *obj is left null.
  addRef();
  return kResultOk;
}

// fetch_add returns the old count, so adding 1 gives the new one: from the initial 1, the call
// returns 2.
uint32 PLUGIN_API Vst3EditorView::addRef() { return static_cast<uint32>(mRefCount.fetch_add(1) + 1); }

uint32 PLUGIN_API Vst3EditorView::release() {
  // The count is taken from fetch_sub's result, so no member is read after a possible delete.
  const int32 remaining = mRefCount.fetch_sub(1) - 1;
  if (remaining == 0) delete this;
  return static_cast<uint32>(remaining);
}

tresult PLUGIN_API Vst3EditorView::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

// The host's calls that do work end any exception as their failure: nothing may unwind into the host.
tresult PLUGIN_API Vst3EditorView::attached(void* parent, FIDString type) try {
  if (mWindow || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  // The parent is an X11 window id passed in a pointer-sized value; its low 32 bits hold the id.
  const auto parentWindow = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(parent));
  mWindow = X11ChildWindow::Create(parentWindow, mPlug.EditorWidth(), mPlug.EditorHeight());
  if (!mWindow) return kResultFalse;
  ListenToRunLoop();
  // The last argument tells the plug-in whether its queued host calls will be run from the host's
  // run loop.
  mPlug.OnViewAttached(*this, mWindow->Id(), mListeningForEvents || mListeningForTimer);
  return kResultOk;
} catch (...) {
  return kResultFalse;
}

tresult PLUGIN_API Vst3EditorView::removed() try {
  if (!mWindow) return kResultFalse;
  // The plug-in is told first, while the window and the run-loop registration still exist.
  mPlug.OnViewRemoved();
  StopListening();
  mWindow.reset();
  return kResultOk;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API Vst3EditorView::getSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  *size = ViewRect(0, 0, mPlug.EditorWidth(), mPlug.EditorHeight());
  return kResultOk;
}

tresult PLUGIN_API Vst3EditorView::onSize(ViewRect* newSize) try {
  if (newSize == nullptr) return kInvalidArgument;
  const int width = newSize->getWidth();
  const int height = newSize->getHeight();
  if (mWindow) mWindow->Resize(width, height);
  mPlug.OnViewResized(width, height);
  return kResultOk;
} catch (...) {
  return kInternalError;
}

tresult PLUGIN_API Vst3EditorView::setFrame(IPlugFrame* frame) {
  // The frame is stored without taking a reference; only ListenToRunLoop and RequestResize use it.
  mFrame = frame;
  return kResultOk;
}

// The host resizes only to what the plug-in asks for: any rectangle it proposes becomes the current size.
tresult PLUGIN_API Vst3EditorView::checkSizeConstraint(ViewRect* rect) {
  if (rect == nullptr) return kInvalidArgument;
  // Example: a proposed rectangle at left 10, top 5 with an editor of 800 by 600 becomes right
  // 810, bottom 605.
  rect->right = rect->left + mPlug.EditorWidth();
  rect->bottom = rect->top + mPlug.EditorHeight();
  return kResultTrue;
}

void Vst3EditorView::RequestResize(int width, int height) {
  if (mFrame == nullptr) return;
  ViewRect rect(0, 0, width, height);
  mFrame->resizeView(this, &rect);
}

void PLUGIN_API Vst3EditorView::onFDIsSet(Linux::FileDescriptor) try {
  mPlug.RunHostCalls();
} catch (...) {
}

void PLUGIN_API Vst3EditorView::onTimer() try {
  mPlug.RunHostCalls();
} catch (...) {
}

void Vst3EditorView::ListenToRunLoop() {
  // Hosts offer the run loop through the frame; some also through their application context.
  if (mFrame == nullptr || mFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&mRunLoop)) != kResultOk) {
    // queryInterface may have written to mRunLoop before failing, so it is cleared to keep
    // StopListening from releasing it.
    mRunLoop = nullptr;
    return;
  }
  const int descriptor = mPlug.HostCalls().Descriptor();
  // A negative descriptor means the queue has none to watch; the timer is tried only when event
  // registration did not happen.
  mListeningForEvents = descriptor >= 0 && mRunLoop->registerEventHandler(this, descriptor) == kResultOk;
  if (!mListeningForEvents) mListeningForTimer = mRunLoop->registerTimer(this, kPollMilliseconds) == kResultOk;
}

void Vst3EditorView::StopListening() {
  if (mRunLoop == nullptr) return;
  if (mListeningForEvents) mRunLoop->unregisterEventHandler(this);
  if (mListeningForTimer) mRunLoop->unregisterTimer(this);
  mListeningForEvents = mListeningForTimer = false;
  // This returns the reference that queryInterface added in ListenToRunLoop.
  mRunLoop->release();
  mRunLoop = nullptr;
}

}  // namespace qt::vst3
