/*
 * Converts between audio files and the planar AudioBuffer through libsndfile: reading splits the
 * frame-ordered samples into one vector per channel, and writing merges them back into a 32-bit
 * float WAV. Both return false with *error set when the file does not open; writing also fails
 * when fewer frames go out than asked.
 */
#include "tools/host/AudioFile.h"

#include <sndfile.h>

namespace qt::host {

bool ReadAudioFile(const std::string& path, AudioBuffer& buffer, std::string* error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    *error = sf_strerror(nullptr);
    return false;
  }
  // Sized for the frames the header announces, while the channels below take only the frames
  // actually read.
  std::vector<double> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  const sf_count_t frames = sf_readf_double(file, interleaved.data(), info.frames);
  sf_close(file);
  buffer.sampleRate = info.samplerate;
  buffer.channels.assign(static_cast<size_t>(info.channels), std::vector<double>(static_cast<size_t>(frames)));
  for (sf_count_t f = 0; f < frames; ++f) {
    for (int c = 0; c < info.channels; ++c) {
      // An interleaved index is the frame times the channel count plus the channel: with 2
      // channels, frame 3 of channel 1 is sample 7.
      buffer.channels[static_cast<size_t>(c)][static_cast<size_t>(f)] =
          interleaved[static_cast<size_t>(f) * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
    }
  }
  return true;
}

bool WriteWavFile(const std::string& path, const AudioBuffer& buffer, std::string* error) {
  SF_INFO info{};
  // A fractional rate is truncated, so 44100.9 is written as 44100.
  info.samplerate = static_cast<int>(buffer.sampleRate);
  info.channels = static_cast<int>(buffer.channels.size());
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    *error = sf_strerror(nullptr);
    return false;
  }
  const size_t frames = static_cast<size_t>(buffer.Frames());
  std::vector<double> interleaved(frames * buffer.channels.size());
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < buffer.channels.size(); ++c) interleaved[f * buffer.channels.size() + c] = buffer.channels[c][f];
  }
  const sf_count_t written = sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(frames));
  sf_close(file);
  if (written != static_cast<sf_count_t>(frames)) {
    *error = "short write to " + path;
    return false;
  }
  return true;
}

}  // namespace qt::host
