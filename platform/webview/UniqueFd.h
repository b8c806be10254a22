#pragma once

#include <unistd.h>

#include <utility>

namespace qt {

// Owns one file descriptor and closes it at the end of its life.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : mFd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(mFd, other.mFd);
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (mFd >= 0) close(mFd);
  }

  int Get() const { return mFd; }

 private:
  int mFd = -1;
};

}  // namespace qt
