#pragma once

#include <cstdint>

namespace qt::aax {

// An AAX stem format: the layout's number in the high 16 bits, its channel count in the low 16.
enum AAX_EStemFormat : std::uint32_t {
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_None = 0xFF9C0000,
};

inline constexpr int kMaxStemChannels = 16;

// The stem format of a bus of channelCount channels: the table's entry for 1 to 16 channels,
// AAX_eStemFormat_None for any other count.
AAX_EStemFormat StemFormatForChannels(int channelCount);

}  // namespace qt::aax
