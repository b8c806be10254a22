#pragma once

#include <cstdint>

#include "platform/aax/AaxResult.h"

namespace qt::aax {

// The host's side of one effect instance: what the effect asks of the host and tells it. The
// host's calls may come from any thread; none is made under a lock of ours.
class AAX_IController {
 public:
  virtual ~AAX_IController() = default;
  virtual AAX_Result GetSampleRate(double* sampleRate) const = 0;
  // The host's product name, zero-terminated UTF-8 of at most size bytes.
  virtual AAX_Result GetHostName(char* name, std::uint32_t size) const = 0;
  virtual AAX_Result SetSignalLatency(std::int32_t samples) = 0;
  // Parameter notices: the user begins changing a parameter, its new normalised value, the end.
  virtual AAX_Result TouchParameter(const char* paramId) = 0;
  virtual AAX_Result SetParameterNormalizedValue(const char* paramId, double normalized) = 0;
  virtual AAX_Result ReleaseParameter(const char* paramId) = 0;
};

}  // namespace qt::aax
