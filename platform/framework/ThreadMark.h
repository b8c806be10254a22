#pragma once

#include <atomic>
#include <thread>

namespace qt {

// Which thread is inside a call (a process call, a state restore) for the call's duration, so that
// what the call triggers can tell where it runs. One thread at a time per mark.
class ThreadMark {
 public:
  class Scope {
   public:
    explicit Scope(ThreadMark& mark) : mMark(mark) {
      mMark.mThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    ~Scope() { mMark.mThread.store(std::thread::id{}, std::memory_order_relaxed); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ThreadMark& mMark;
  };

  bool IsThisThread() const { return mThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

 private:
  std::atomic<std::thread::id> mThread{};
};

}  // namespace qt
