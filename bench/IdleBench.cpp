// What instances cost while nothing happens: the built VST 3 bundle, as a host loads it, with n
// instances prepared at 48 kHz for 512-frame blocks and no editor open. The main thread sleeps
// through the measured window; whatever runs meanwhile is the library's own work. Reported per
// count: the CPU that work takes, as a percentage of one core, and how often its threads woke up.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/PrivateDataHome.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst3Module.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWindow = std::chrono::seconds(2);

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
}

BENCHMARK(BM_IdleInstances)->Arg(16)->Arg(64)->Arg(256)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

}  // namespace
