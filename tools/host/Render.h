#pragma once

#include "tools/host/AudioFile.h"
#include "tools/host/HostedPlugin.h"

namespace qt::host {

// A built-in test signal: two seconds of a decaying chord with bursts that drive a clipper well
// past 0 dBFS, in stereo.
AudioBuffer MakeTestSignal(double sampleRate);

struct RenderSummary {
  double inputPeakDb = -200.0;
  double outputPeakDb = -200.0;
  int blocks = 0;
};

// Runs the whole buffer through the plug-in in blocks of blockSize (64-bit). The plug-in must be
// prepared for the buffer's channel count.
RenderSummary Render(HostedPlugin& plugin, const AudioBuffer& input, AudioBuffer& output, int blockSize);

}  // namespace qt::host
