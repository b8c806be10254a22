/*
 * Turns a channelIo text into channel configurations, keeping only pairs made of two non-negative
 * decimal counts.
 */
#include "platform/framework/PluginConfig.h"

#include <charconv>

namespace qt {

namespace {

// from_chars must take the whole text, so "2a", "+2" and an empty text all fail, and a negative
// count is refused.
bool ParseCount(std::string_view text, int& count) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size() && count >= 0;
}

}  // namespace

std::vector<ChannelIoConfig> ParseChannelIo(std::string_view text) {
  std::vector<ChannelIoConfig> configs;
  // Each pass cuts the text at the next space. An empty pair from a doubled space has no dash and
  // is dropped, like "x-2" or "1-".
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view pair = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    const std::size_t dash = pair.find('-');
    ChannelIoConfig config;
    if (dash != std::string_view::npos && ParseCount(pair.substr(0, dash), config.inputs) &&
        ParseCount(pair.substr(dash + 1), config.outputs)) {
      configs.push_back(config);
    }
  }
  return configs;
}

}  // namespace qt
