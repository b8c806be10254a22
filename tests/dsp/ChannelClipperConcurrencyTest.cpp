#include "dsp/ChannelClipper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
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

// A page change and a host automation of the same sides at the same moment: one thread moves the
// positive ceiling and the negative width, the other the positive width and the negative ceiling,
// both until they have made kMoves moves between them, so that their last moves meet. Afterwards the
// knees the gain computation reads are always those of the last ceiling and width.
TEST(ChannelClipperConcurrencyTest, SimultaneousCeilingAndWidthLeaveTheKneesOfTheLastValues) {
  constexpr int kTrials = 2000;
  constexpr int kMoves = 200;
  ChannelClipper clipper;
  std::atomic<int> startedTrial{-1};
  std::atomic<int> moves{0};
  std::atomic<int> finishedSetters{0};
  const auto setter = [&](const std::function<void(int)>& set) {
    for (int trial = 0; trial < kTrials; ++trial) {
      while (startedTrial.load() < trial) std::this_thread::yield();
      for (int move = 0; move < kMoves; move = moves.fetch_add(1) + 1) set(trial * kMoves + move);
      finishedSetters.fetch_add(1);
    }
  };
  const auto valueDb = [](int move) { return 0.1 * (move % 300); };
  std::thread page(setter, [&](int move) {
    clipper.SetPositiveCeiling(-valueDb(move));
    clipper.SetNegativeKneeWidth(valueDb(move * 7));
  });
  std::thread host(setter, [&](int move) {
    clipper.SetPositiveKneeWidth(valueDb(move * 7));
    clipper.SetNegativeCeiling(-valueDb(move));
  });

  int inconsistent = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    moves.store(0);
    startedTrial.store(trial);
    while (finishedSetters.load() < 2 * (trial + 1)) std::this_thread::yield();
    const ClipperSettings settings = clipper.Snapshot();
    for (const ClipperSide& side : {settings.positive, settings.negative}) {
      const double half = side.width * 0.5;
      inconsistent += side.kneeLow == side.ceiling - half && side.kneeHigh == half + side.ceiling ? 0 : 1;
    }
  }
  page.join();
  host.join();
  EXPECT_EQ(inconsistent, 0) << "of " << 2 * kTrials << " sides";
}

}  // namespace
}  // namespace qt
