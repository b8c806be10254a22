#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qt {

// The plug-in's identity and limits as the effect hands them to the framework; the framework keeps
// its own copy.
struct PluginConfig {
  int paramCount = 0;
  int presetCount = 0;
  std::string channelIo;  // e.g. "1-1 2-2": inputs-outputs pairs separated by spaces
  std::string effectName;
  std::string productName;
  std::string makerName;
  int versionCode = 0;  // 0x00MMmmpp
  int productCode = 0;  // four characters, the first in the most significant byte
  int makerCode = 0;
  int latency = 0;
  bool midiIn = false;
  bool midiOut = false;
  bool mpe = false;
  bool stateChunks = false;
  int pluginKind = 0;  // 0: an effect
  bool hasEditor = false;
  int editorWidth = 0;
  int editorHeight = 0;
  int minEditorWidth = 0;
  int maxEditorWidth = 0;
  int minEditorHeight = 0;
  int maxEditorHeight = 0;
  bool hostResizable = false;
};

// A four-character code with the first character in the most significant byte.
constexpr int FourCharCode(const char (&text)[5]) {
  return static_cast<int>((static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                          static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])));
}

// One channel configuration of channelIo.
struct ChannelIoConfig {
  int inputs = 0;
  int outputs = 0;

  bool operator==(const ChannelIoConfig&) const = default;
};

// The configurations of a channelIo text, in order; malformed pairs are skipped.
std::vector<ChannelIoConfig> ParseChannelIo(std::string_view text);

}  // namespace qt
