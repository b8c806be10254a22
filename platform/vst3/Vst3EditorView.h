#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <atomic>
#include <memory>

#include "platform/webview/X11ChildWindow.h"

namespace qt {
class IPlugVST3;
}

namespace qt::vst3 {

// The editor's view in the host's window (X11 only): a window of ours inside the host's, into which
// the editor process embeds the page. The host's run loop calls it back on the host's UI thread, and
// on that thread it makes the host calls the plug-in queued for it (edits, restarts, resizes).
// The size is the plug-in's; the host cannot resize it, the page's resize handle does.
class Vst3EditorView final : public Steinberg::IPlugView,
                             public Steinberg::Linux::IEventHandler,
                             public Steinberg::Linux::ITimerHandler {
 public:
  // Holds a reference to plug for its lifetime.
  explicit Vst3EditorView(IPlugVST3& plug);
  ~Vst3EditorView();

  // The host, asked by the plug-in on its UI thread, resizes its window to the new size.
  void RequestResize(int width, int height);

  // FUnknown.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPlugView.
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override {
    return Steinberg::kResultFalse;
  }
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultOk; }
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IEventHandler and ITimerHandler: the host's run loop, on its UI thread.
  void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override;
  void PLUGIN_API onTimer() override;

 private:
  void ListenToRunLoop();
  void StopListening();

  std::atomic<Steinberg::int32> mRefCount{1};
  IPlugVST3& mPlug;
  Steinberg::IPlugFrame* mFrame = nullptr;
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
  bool mListeningForEvents = false;
  bool mListeningForTimer = false;
  std::unique_ptr<X11ChildWindow> mWindow;
};

}  // namespace qt::vst3
