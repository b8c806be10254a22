#pragma once

#include <pluginterfaces/vst/vsttypes.h>

#include <string>
#include <string_view>

namespace qt::vst3 {

// VST 3 texts are UTF-16; ours are UTF-8. Malformed input becomes U+FFFD, never a read past the end.
std::string ToUtf8(const Steinberg::Vst::TChar* text, std::size_t capacity = 128);
// Copies text into a String128, cut to fit and zero terminated.
void ToString128(std::string_view utf8, Steinberg::Vst::String128 out);

}  // namespace qt::vst3
