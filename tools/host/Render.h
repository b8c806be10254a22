#pragma once

#include "tools/host/AudioFile.h"
#include "tools/host/ParameterChanges.h"
#include "tools/host/PluginInstance.h"

namespace qt::host {

// A built-in test signal: two seconds of a decaying chord with bursts that drive a clipper well
// past 0 dBFS, in stereo.
AudioBuffer MakeTestSignal(double sampleRate);

struct RenderSummary {
  double inputPeakDb = -200.0;
  double outputPeakDb = -200.0;
  int blocks = 0;
};

// Runs the whole buffer through the instance in blocks of blockSize (64-bit), applying the given
// changes with the first block. The instance must be prepared for the buffer's channel count.
RenderSummary Render(PluginInstance& instance, const AudioBuffer& input, AudioBuffer& output, int blockSize,
                     ParameterChanges* firstBlockChanges);

}  // namespace qt::host
