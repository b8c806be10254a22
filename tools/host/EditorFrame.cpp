/*
 * Acts as the host around an open editor view. The frame records each resize the view asks for,
 * resizes the host window first, and then tells the view. The run loop keeps the descriptors and
 * timers the plug-in registers, holding a reference to each until it is unregistered or the frame
 * ends. RunOnce is one turn of the UI thread: it polls until the nearest timer is due, then calls
 * ready handlers, due timers and the idle hook; RunUntil and RunFor repeat it.
 */
#include "tools/host/EditorFrame.h"

#include <poll.h>

#include <algorithm>
#include <thread>

namespace qt::host {

using namespace Steinberg;

EditorFrame::EditorFrame(ResizeWindow resizeWindow) : mResizeWindow(std::move(resizeWindow)) {}

// Releases the references of registrations the plug-in never removed.
EditorFrame::~EditorFrame() {
  for (const EventHandler& entry : mEventHandlers) entry.handler->release();
  for (const Timer& timer : mTimers) timer.handler->release();
}

tresult PLUGIN_API EditorFrame::queryInterface(const TUID iid, void** obj) {
  // FUnknown is answered through the IPlugFrame base, since both bases derive from it and a plain
  // cast would be ambiguous.
  if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
    *obj = static_cast<IPlugFrame*>(this);
  } else if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid)) {
    *obj = static_cast<Linux::IRunLoop*>(this);
  } else {
    *obj = nullptr;
    return kNoInterface;
  }
  return kResultOk;
}

// As hosts do: the window takes the size first, then the view hears it.
tresult PLUGIN_API EditorFrame::resizeView(IPlugView* view, ViewRect* newSize) {
  if (view == nullptr || newSize == nullptr) return kInvalidArgument;
  mResizes.push_back({newSize->getWidth(), newSize->getHeight(), std::this_thread::get_id()});
  if (mResizeWindow) mResizeWindow(newSize->getWidth(), newSize->getHeight());
  return view->onSize(newSize);
}

tresult PLUGIN_API EditorFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) {
  if (handler == nullptr || fd < 0) return kInvalidArgument;
  handler->addRef();
  mEventHandlers.push_back({handler, fd});
  return kResultOk;
}

tresult PLUGIN_API EditorFrame::unregisterEventHandler(Linux::IEventHandler* handler) {
  const auto found = std::ranges::find(mEventHandlers, handler, &EventHandler::handler);
  if (found == mEventHandlers.end()) return kInvalidArgument;
  mEventHandlers.erase(found);
  handler->release();
  return kResultOk;
}

tresult PLUGIN_API EditorFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) {
  if (handler == nullptr || milliseconds == 0) return kInvalidArgument;
  handler->addRef();
  const std::chrono::milliseconds interval(milliseconds);
  mTimers.push_back({handler, interval, Clock::now() + interval});
  return kResultOk;
}

tresult PLUGIN_API EditorFrame::unregisterTimer(Linux::ITimerHandler* handler) {
  const auto found = std::ranges::find(mTimers, handler, &Timer::handler);
  if (found == mTimers.end()) return kInvalidArgument;
  mTimers.erase(found);
  handler->release();
  return kResultOk;
}

void EditorFrame::RunOnce(std::chrono::milliseconds wait) {
  // There is no poll and there are no callbacks here: timers that fall due meanwhile run on the
  // first turn after busy ends, each once.
  if (mBusy) {
    std::this_thread::sleep_for(wait);  // the host's own work
    return;
  }
  const Clock::time_point now = Clock::now();
  for (const Timer& timer : mTimers) {
    // The wait shrinks to the nearest timer, rounded up so the turn never wakes early: a timer due
    // in 2.3 ms gives 3 ms, and an overdue one gives 0.
    wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(std::max(timer.due - now, Clock::duration{})));
  }
  std::vector<pollfd> watched;
  for (const EventHandler& entry : mEventHandlers) watched.push_back({entry.fd, POLLIN, 0});
  poll(watched.data(), watched.size(), static_cast<int>(wait.count()));

  // A callback may unregister any handler: each is looked up again before it is called.
  for (const pollfd& ready : watched) {
    if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const auto found = std::ranges::find(mEventHandlers, ready.fd, &EventHandler::fd);
    if (found != mEventHandlers.end()) found->handler->onFDIsSet(ready.fd);
  }
  std::vector<Linux::ITimerHandler*> due;
  for (Timer& timer : mTimers) {
    if (timer.due > Clock::now()) continue;
    // The next due time counts from now, so a timer late by several intervals fires once, not once
    // per missed interval.
    timer.due = Clock::now() + timer.interval;
    due.push_back(timer.handler);
  }
  // Due handlers are gathered first because onTimer may unregister timers, which would change
  // mTimers while it is being iterated.
  for (Linux::ITimerHandler* handler : due) {
    if (std::ranges::find(mTimers, handler, &Timer::handler) != mTimers.end()) handler->onTimer();
  }
  if (mIdle) mIdle();
}

bool EditorFrame::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  while (!done()) {
    // The timeout is checked only between turns, so a turn's callbacks can carry the loop past it.
    if (Clock::now() >= end) return false;
    RunOnce(std::chrono::milliseconds(10));
  }
  return true;
}

void EditorFrame::RunFor(std::chrono::milliseconds duration) {
  const Clock::time_point end = Clock::now() + duration;
  while (Clock::now() < end) {
    RunOnce(std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()));
  }
}

}  // namespace qt::host
