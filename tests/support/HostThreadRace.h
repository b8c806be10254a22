#pragma once

#include <atomic>
#include <thread>

namespace qt::test {

// A host's two threads at once: uiTurn(i) runs over and over on a thread of its own, as the host's
// UI thread, while the calling thread, as its audio thread, runs audioBlock(block) for at least
// 300 blocks and until the UI thread had 200 turns, however the scheduler favours one side.
template <typename UiTurn, typename AudioBlock>
void RaceUiAndAudioThreads(UiTurn uiTurn, AudioBlock audioBlock) {
  std::atomic<bool> done{false};
  std::atomic<int> uiTurns{0};
  std::thread ui([&] {
    for (int i = 0; !done.load(); uiTurns.store(++i)) uiTurn(i);
  });
  for (int block = 0; block < 300 || uiTurns.load() < 200; ++block) audioBlock(block);
  done.store(true);
  ui.join();
}

}  // namespace qt::test
