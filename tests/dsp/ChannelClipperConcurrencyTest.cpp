#include "dsp/ChannelClipper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace qt {
namespace {

// Setters on one thread, Process on another, ComputeGain and GetMinimumGain on a third, as host
// automation, the audio thread and the editor timer do. Run under ThreadSanitizer.
TEST(ChannelClipperConcurrencyTest, SettersRaceProcessAndReadersWithoutDataRace) {
  ChannelClipper clipper;
  clipper.SetRatio(1000);
  std::atomic<bool> stop{false};

  std::thread setter([&] {
    for (int i = 0; i < 20000; ++i) {
      const double t = (i % 300) * 0.1;
      clipper.SetPositiveCeiling(-t);
      clipper.SetNegativeCeiling(-30.0 + t);
      clipper.SetPositiveKneeWidth(t);
      clipper.SetNegativeKneeWidth(30.0 - t);
    }
    stop = true;
  });
  std::thread reader([&] {
    double sink = 0.0;
    while (!stop) sink += clipper.ComputeGain(0.7) + clipper.GetMinimumGain();
    EXPECT_TRUE(std::isfinite(sink));
  });

  std::vector<double> block(64);
  while (!stop) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = std::sin(0.1 * static_cast<double>(i)) * 2.0;
    clipper.Process(block.data(), static_cast<int>(block.size()));
    for (double s : block) ASSERT_LE(std::fabs(s), 2.0);
  }
  setter.join();
  reader.join();
}

}  // namespace
}  // namespace qt
