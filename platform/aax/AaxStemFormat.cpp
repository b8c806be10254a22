#include "platform/aax/AaxStemFormat.h"

#include <array>

namespace qt::aax {

namespace {

// Layouts 0 and 1 are mono and stereo; each wider count has a layout of its own after them.
constexpr std::array<std::uint32_t, kMaxStemChannels> kStemFormats = [] {
  std::array<std::uint32_t, kMaxStemChannels> formats{};
  for (int channels = 1; channels <= kMaxStemChannels; ++channels) {
    formats[static_cast<std::size_t>(channels - 1)] =
        (static_cast<std::uint32_t>(channels - 1) << 16) | static_cast<std::uint32_t>(channels);
  }
  return formats;
}();
static_assert(kStemFormats[0] == AAX_eStemFormat_Mono && kStemFormats[1] == AAX_eStemFormat_Stereo);

}  // namespace

AAX_EStemFormat StemFormatForChannels(int channelCount) {
  if (channelCount < 1 || channelCount > kMaxStemChannels) return AAX_eStemFormat_None;
  return static_cast<AAX_EStemFormat>(kStemFormats[static_cast<std::size_t>(channelCount - 1)]);
}

}  // namespace qt::aax
