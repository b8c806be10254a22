#pragma once

#include <chrono>
#include <thread>

namespace qt::test {

// Runs round(0) .. round(rounds - 1) on two threads at once, with pauses that spread the rounds
// across the editor thread's ticks: instances that come and go while its ticks run into them.
template <typename Round>
void ChurnOnTwoThreads(int rounds, Round round) {
  const auto churn = [&] {
    for (int i = 0; i < rounds; ++i) {
      round(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(i % 3 * 20));
    }
  };
  std::thread other(churn);
  churn();
  other.join();
}

}  // namespace qt::test
