#pragma once

#include <string>

namespace qt::test {

// A fresh, empty XDG_DATA_HOME for the test program while it lives, so that instances read and
// create their per-user folder there and never in the user's own; removed with its contents after.
class TempDataHome {
 public:
  TempDataHome();
  ~TempDataHome();
  TempDataHome(const TempDataHome&) = delete;
  TempDataHome& operator=(const TempDataHome&) = delete;

  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

}  // namespace qt::test
