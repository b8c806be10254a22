/*
 * Turns a channel I/O text into a list of configurations, each holding the channel count of every
 * input and output bus, and records the largest bus count seen on either side. ParseChannelIo cuts
 * the text at blanks and each configuration at its first dash. It then hands each side to
 * ParseBuses, which splits that side at dots.
 */
#include "platform/aax/AaxChannelIo.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace qt::aax {

namespace {

// "2.1" -> {2, 1}; nothing for an empty side, an empty bus or anything but digits.
std::optional<std::vector<int>> ParseBuses(std::string_view side) {
  std::vector<int> buses;
  while (true) {
    const std::size_t dot = side.find('.');
    const std::string_view bus = side.substr(0, dot);
    int channels = 0;
    const auto [end, error] = std::from_chars(bus.data(), bus.data() + bus.size(), channels);
    // The whole side is refused for an empty bus ("2..1" or a trailing dot), a bus that is only
    // partly digits ("2x"), or a negative count (the outputs "-1" of "1--1").
    if (bus.empty() || error != std::errc() || end != bus.data() + bus.size() || channels < 0) return std::nullopt;
    buses.push_back(channels);
    if (dot == std::string_view::npos) return buses;
    side.remove_prefix(dot + 1);
  }
}

}  // namespace

AaxChannelIo ParseChannelIo(std::string_view text) {
  AaxChannelIo io;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view config = text.substr(0, blank);
    // Two blanks in a row give an empty configuration; it has no dash and is skipped.
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    const std::size_t dash = config.find('-');
    if (dash == std::string_view::npos) continue;
    auto inputs = ParseBuses(config.substr(0, dash));
    auto outputs = ParseBuses(config.substr(dash + 1));
    if (!inputs || !outputs) continue;
    // For example, "1-1 2.1-2" gives maxInputBuses 2 and maxOutputBuses 1.
    io.maxInputBuses = std::max(io.maxInputBuses, static_cast<int>(inputs->size()));
    io.maxOutputBuses = std::max(io.maxOutputBuses, static_cast<int>(outputs->size()));
    io.configs.push_back({std::move(*inputs), std::move(*outputs)});
  }
  return io;
}

}  // namespace qt::aax
