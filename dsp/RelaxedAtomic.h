#pragma once

#include <atomic>

namespace qt {

// A value shared between the audio thread and the editor or host threads. Each access is whole and
// relaxed: a reader sees the old or the new value, never a mixture, and nothing waits.
template <typename T>
class RelaxedAtomic {
 public:
  RelaxedAtomic() = default;
  constexpr RelaxedAtomic(T value) noexcept : mValue(value) {}  // NOLINT(google-explicit-constructor)

  // Copying reads the source once, so records of shared values stay copyable as plain data.
  RelaxedAtomic(const RelaxedAtomic& other) noexcept : mValue(other.Load()) {}
  RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept {
    Store(other.Load());
    return *this;
  }

  T Load() const noexcept { return mValue.load(std::memory_order_relaxed); }
  void Store(T value) noexcept { mValue.store(value, std::memory_order_relaxed); }
  T Exchange(T value) noexcept { return mValue.exchange(value, std::memory_order_relaxed); }

 private:
  static_assert(std::atomic<T>::is_always_lock_free, "shared values must never take a lock");
  std::atomic<T> mValue{};
};

}  // namespace qt
