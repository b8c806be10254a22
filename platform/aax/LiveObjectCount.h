#pragma once

namespace qt::aax {

// Counts the library's living AAX objects (effects and editors) for the host's unload question.
class LiveObject {
 public:
  LiveObject();
  ~LiveObject();
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;
};

int LiveObjectCount();

}  // namespace qt::aax
