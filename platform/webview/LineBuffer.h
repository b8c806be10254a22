#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qt {

// Cuts a byte stream into "\n"-ended lines of at most a given length. A longer line is dropped
// whole, up to its "\n", without being kept, so memory stays within the limit whatever arrives.
class LineBuffer {
 public:
  explicit LineBuffer(std::size_t maxLineBytes) : mMaxLineBytes(maxLineBytes) {}

  // Calls onLine(std::string_view) for every line that the bytes complete, without its "\n".
  template <class OnLine>
  void Append(std::string_view bytes, OnLine&& onLine) {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      const std::string_view piece = bytes.substr(0, end);
      if (!mDropping && mPartial.size() + piece.size() > mMaxLineBytes) {
        mPartial.clear();
        mPartial.shrink_to_fit();
        mDropping = true;
      }
      if (end == std::string_view::npos) {
        if (!mDropping) mPartial.append(piece);
        return;
      }
      if (!mDropping) {
        if (mPartial.empty()) {
          onLine(piece);
        } else {
          mPartial.append(piece);
          onLine(std::string_view(mPartial));
          mPartial.clear();
        }
      }
      mDropping = false;
      bytes.remove_prefix(end + 1);
    }
  }

 private:
  std::size_t mMaxLineBytes;
  std::string mPartial;
  bool mDropping = false;
};

}  // namespace qt
