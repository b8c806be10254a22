#pragma once

#include <cstdint>
#include <exception>

namespace qt::aax {

// Result of every AAX call: 0 is success, the failures are negative.
using AAX_Result = std::int32_t;
// A four-character code, the first character in the most significant byte.
using AAX_CTypeID = std::uint32_t;

inline constexpr AAX_Result AAX_SUCCESS = 0;
inline constexpr AAX_Result AAX_ERROR_INVALID_PARAMETER_ID = -20001;
inline constexpr AAX_Result AAX_ERROR_NULL_OBJECT = -20004;
inline constexpr AAX_Result AAX_ERROR_INVALID_CHUNK_ID = -20008;
inline constexpr AAX_Result AAX_ERROR_INCORRECT_CHUNK_SIZE = -20009;
inline constexpr AAX_Result AAX_ERROR_UNIMPLEMENTED = -20016;
inline constexpr AAX_Result AAX_ERROR_INVALID_ARGUMENT = -20024;
inline constexpr AAX_Result AAX_ERROR_NULL_ARGUMENT = -20025;
inline constexpr AAX_Result AAX_ERROR_UNKNOWN_EXCEPTION = -20042;

// A failing AAX result raised as an exception, as the framework's checked calls do.
class AaxFailure : public std::exception {
 public:
  explicit AaxFailure(AAX_Result result) : mResult(result) {}
  AAX_Result Result() const { return mResult; }
  const char* what() const noexcept override { return "AAX call failed"; }

 private:
  AAX_Result mResult;
};

}  // namespace qt::aax
