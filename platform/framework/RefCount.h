#pragma once

#include <atomic>
#include <cstdint>

namespace qt {

// The reference count of an object its host holds by reference; it starts at one.
class RefCount {
 public:
  std::uint32_t Add() { return static_cast<std::uint32_t>(mCount.fetch_add(1) + 1); }
  // The references left; at 0 the caller ends the object.
  std::uint32_t Release() { return static_cast<std::uint32_t>(mCount.fetch_sub(1) - 1); }
  // Takes a reference unless the last one is already gone.
  bool TryAdd() {
    std::int32_t count = mCount.load();
    while (count > 0 && !mCount.compare_exchange_weak(count, count + 1)) {
    }
    return count > 0;
  }

 private:
  std::atomic<std::int32_t> mCount{1};
};

}  // namespace qt
