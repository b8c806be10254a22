#pragma once

#include <cstdint>

#include "platform/aax/AaxResult.h"

namespace qt::aax {

// A size in the host's view coordinates: height first, then width.
struct AAX_Point {
  float vert = 0.0f;
  float horz = 0.0f;
};

enum class AAX_EViewContainer_Type : std::int32_t { kNull, kX11Window };

// The host's container for an effect's view: its native window and its size.
class AAX_IViewContainer {
 public:
  virtual ~AAX_IViewContainer() = default;
  virtual AAX_EViewContainer_Type GetType() = 0;
  // The native window (an X11 window id); null when there is none.
  virtual void* GetPtr() = 0;
  virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
};

}  // namespace qt::aax
