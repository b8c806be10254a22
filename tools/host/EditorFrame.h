#pragma once

#include <pluginterfaces/gui/iplugview.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace qt::host {

// The host's side of an open editor view on Linux: the frame the view asks to resize, and the run
// loop it finds through it. The thread that runs the loop is the host's UI thread; handlers and
// timers are called back only there, from Run. Owned by the host: the plug-in's references end
// nothing, and the host outlives every view it frames.
class EditorFrame final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop {
 public:
  struct Resize {
    int width = 0;
    int height = 0;
    std::thread::id thread;
  };
  // Resizes the host's window; called by resizeView before the view hears the new size.
  using ResizeWindow = std::function<void(int width, int height)>;

  explicit EditorFrame(ResizeWindow resizeWindow);
  ~EditorFrame();
  EditorFrame(const EditorFrame&) = delete;
  EditorFrame& operator=(const EditorFrame&) = delete;

  // Host UI thread: waits up to `wait` for a watched descriptor or a due timer and calls back
  // what is ready.
  void RunOnce(std::chrono::milliseconds wait);
  // Runs the loop until `done` holds, at most `timeout`; whether it held.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  void RunFor(std::chrono::milliseconds duration);

  // The host's own work on its UI thread, run after the plug-in's call-backs on every turn.
  void SetIdle(std::function<void()> idle) { mIdle = std::move(idle); }
  // A busy host: while busy, its UI thread does other work and calls nothing back; what the
  // plug-in asked meanwhile is called back late, all at once.
  void SetBusy(bool busy) { mBusy = busy; }

  std::vector<Resize> Resizes() const { return mResizes; }
  // Descriptors and timers the plug-in has registered and not unregistered.
  std::size_t Registrations() const { return mEventHandlers.size() + mTimers.size(); }

  // FUnknown.
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }

  // IPlugFrame.
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

  // IRunLoop.
  Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                     Steinberg::Linux::FileDescriptor fd) override;
  Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
  Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                              Steinberg::Linux::TimerInterval milliseconds) override;
  Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct EventHandler {
    Steinberg::Linux::IEventHandler* handler;
    Steinberg::Linux::FileDescriptor fd;
  };
  struct Timer {
    Steinberg::Linux::ITimerHandler* handler;
    std::chrono::milliseconds interval;
    Clock::time_point due;
  };

  ResizeWindow mResizeWindow;
  std::function<void()> mIdle;
  bool mBusy = false;
  std::vector<Resize> mResizes;
  // Each holds a reference to its handler while registered.
  std::vector<EventHandler> mEventHandlers;
  std::vector<Timer> mTimers;
};

}  // namespace qt::host
