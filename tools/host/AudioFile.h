#pragma once

#include <string>
#include <vector>

namespace qt::host {

// Planar audio: one vector of samples per channel, all of one length.
struct AudioBuffer {
  double sampleRate = 48000.0;
  std::vector<std::vector<double>> channels;

  int Frames() const { return channels.empty() ? 0 : static_cast<int>(channels[0].size()); }
};

// Reads any file libsndfile reads; false with *error set on failure.
bool ReadAudioFile(const std::string& path, AudioBuffer& buffer, std::string* error);
// Writes a 32-bit float WAV file.
bool WriteWavFile(const std::string& path, const AudioBuffer& buffer, std::string* error);

}  // namespace qt::host
