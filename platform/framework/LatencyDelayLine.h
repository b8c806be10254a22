#pragma once

#include <vector>

namespace qt {

// Delays each channel by a whole number of samples, carrying the last samples of a block into the
// next. Bypassed audio goes through it so that it lines up with processed audio, which the host
// compensates by the reported latency.
class LatencyDelayLine {
 public:
  // Storage for nChannels channels and delays up to maxDelay; every delay starts at 0, silent.
  void Prepare(int nChannels, int maxDelay);

  // A new delay, clamped to 0 .. maxDelay; the carried samples start again from silence.
  void SetDelay(int samples);
  int Delay() const { return mDelay; }
  // The carried samples become silence.
  void Clear();

  // delayed[i] := the input `Delay()` samples before input[i]; input and delayed must not overlap. A
  // carried sample that is not finite comes out of the next block as 0.
  void Process(int channel, const double* input, double* delayed, int nFrames);

 private:
  int mDelay = 0;
  int mMaxDelay = 0;
  // Per channel, the last mDelay inputs, oldest first.
  std::vector<std::vector<double>> mCarried;
};

}  // namespace qt
