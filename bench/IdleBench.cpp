// What instances cost while nothing happens, and how soon a host hears of a latency change among
// them: the built VST 3 bundle, as a host loads it, with n instances prepared at 48 kHz for
// 512-frame blocks and no editor open. The main thread sleeps through the measured window;
// whatever runs meanwhile is the library's own work. Then, on the main thread as the audio
// thread, one instance after another gets a block that changes "Oversampling", and the time to
// the host's restartComponent(kLatencyChanged) is taken. Reported per count: the idle CPU, as a
// percentage of one core, how often the library's threads woke up, and the median and largest
// time to the host's notice.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/PrivateDataHome.h"
#include "tools/host/ParameterChanges.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst3Module.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWindow = std::chrono::seconds(2);
constexpr int kNoticeSamples = 50;
// Blocks come at random moments to the editor thread's own rhythm, as a host's automation does.
constexpr auto kLongestGap = std::chrono::milliseconds(500);
constexpr auto kGiveUp = std::chrono::seconds(10);

// CPU time and context switches of every thread of this process but the calling one.
struct OtherThreads {
  double cpuSeconds = 0.0;
  long switches = 0;
};

long Field(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(name);
  return at == std::string::npos ? 0 : std::stol(text.substr(at + name.size()));
}

OtherThreads MeasureOtherThreads() {
  OtherThreads total;
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream statusFile(task.path() / "status");
    const std::string status((std::istreambuf_iterator<char>(statusFile)), {});
    total.switches += Field(status, "voluntary_ctxt_switches:\t") + Field(status, "nonvoluntary_ctxt_switches:\t");
    // The first field: nanoseconds on a CPU.
    std::ifstream schedstat(task.path() / "schedstat");
    double nanoseconds = 0.0;
    if (schedstat >> nanoseconds) total.cpuSeconds += nanoseconds * 1e-9;
  }
  return total;
}

// The time from a block that changes the latency to the host's restart request, as the host's
// component handler hears it (on the editor thread). The host reads the new latency there, as
// hosts do, so that the next change is news again.
class NoticeClock {
 public:
  explicit NoticeClock(qt::host::PluginInstance& instance) : mInstance(instance) {
    instance.Handler().SetRestartHook([this] {
      const auto now = Clock::now();
      mInstance.Processor()->getLatencySamples();
      {
        std::lock_guard lock(mMutex);
        mTold = now;
      }
      mChanged.notify_all();
    });
  }
  ~NoticeClock() { mInstance.Handler().SetRestartHook({}); }
  NoticeClock(const NoticeClock&) = delete;
  NoticeClock& operator=(const NoticeClock&) = delete;

  // Runs the block and waits for the host's notice; none within kGiveUp: nullopt.
  template <typename Block>
  std::optional<Clock::duration> Time(Block&& block) {
    {
      std::lock_guard lock(mMutex);
      mTold.reset();
    }
    const auto start = Clock::now();
    block();
    std::unique_lock lock(mMutex);
    if (!mChanged.wait_for(lock, kGiveUp, [&] { return mTold.has_value(); })) return std::nullopt;
    return *mTold - start;
  }

 private:
  qt::host::PluginInstance& mInstance;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::optional<Clock::time_point> mTold;
};

// Median and largest time, in milliseconds, from a block that changes "Oversampling" (between
// "None" and "Good (16x)") to the host's notice, over kNoticeSamples blocks of the instances in turn.
void MeasureNotices(benchmark::State& state, const std::vector<std::unique_ptr<qt::host::PluginInstance>>& instances) {
  const auto oversampling = instances.front()->FindParameter("Oversampling");
  if (!oversampling) {
    state.SkipWithError("no \"Oversampling\" parameter");
    return;
  }
  std::vector<double> buffer(512 * 2);
  double* channels[] = {buffer.data(), buffer.data() + 512};
  std::mt19937 random(1);
  std::uniform_int_distribution<long> gapMs(0, kLongestGap.count());
  std::vector<double> delaysMs;
  for (int i = 0; i < kNoticeSamples; ++i) {
    qt::host::PluginInstance& instance = *instances[static_cast<std::size_t>(i) % instances.size()];
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
    qt::host::ParameterChanges changes;
    changes.Add(*oversampling, 0, (i / static_cast<int>(instances.size())) % 2 == 0 ? 0.0 : 0.25);
    NoticeClock clock(instance);
    const auto delay = clock.Time([&] { instance.Process(channels, channels, 512, &changes, nullptr); });
    if (!delay) {
      state.SkipWithError("a latency change was never told");
      return;
    }
    delaysMs.push_back(std::chrono::duration<double, std::milli>(*delay).count());
  }
  std::sort(delaysMs.begin(), delaysMs.end());
  state.counters["notice_median_ms"] = delaysMs[delaysMs.size() / 2];
  state.counters["notice_max_ms"] = delaysMs.back();
}

void BM_IdleInstances(benchmark::State& state) {
  static qt::bench::PrivateDataHome dataHome;
  static qt::host::Vst3Module module;
  if (module.Factory() == nullptr && !module.Load(QT_VST3_BUNDLE)) {
    state.SkipWithError(module.Error().c_str());
    return;
  }
  std::vector<std::unique_ptr<qt::host::PluginInstance>> instances;
  for (int i = 0; i < state.range(0); ++i) {
    std::string error;
    auto instance = qt::host::PluginInstance::Create(module.Factory(), &error);
    if (!instance || !instance->Prepare(48000.0, 512, 2, Steinberg::Vst::kSample64)) {
      state.SkipWithError("an instance could not be made");
      return;
    }
    instances.push_back(std::move(instance));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // construction's own work settles
  double cpuPercent = 0.0;
  double wakeUps = 0.0;
  for (auto _ : state) {
    const OtherThreads before = MeasureOtherThreads();
    const auto start = Clock::now();
    std::this_thread::sleep_for(kWindow);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const OtherThreads after = MeasureOtherThreads();
    cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    wakeUps = static_cast<double>(after.switches - before.switches) / seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["cpu_percent"] = cpuPercent;
  state.counters["wakeups_per_s"] = wakeUps;
  MeasureNotices(state, instances);
}

BENCHMARK(BM_IdleInstances)->Arg(16)->Arg(64)->Arg(256)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

}  // namespace
