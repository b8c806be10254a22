#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace qt {

// A text one thread sets and others read (the host's track name: set from the host's notice, read
// by the editor thread). Both copy under a lock; never used on the audio thread.
class GuardedText {
 public:
  void Set(std::string text) {
    std::lock_guard lock(mMutex);
    mText = std::move(text);
  }

  std::string Get() const {
    std::lock_guard lock(mMutex);
    return mText;
  }

 private:
  mutable std::mutex mMutex;
  std::string mText;
};

}  // namespace qt
