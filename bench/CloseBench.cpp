// How long a host's close of an instance takes while our editor thread is inside the host's latency
// notice: the built VST 2, VST 3 and AAX libraries, loaded as hosts load them, each instance
// prepared at 48 kHz for 64-frame blocks. Once the notice of the prepared latency has passed, a
// block changes "Oversampling" to "None"; our editor thread tells the host of the new latency, and
// once the host is inside that notice the close alone is timed. The host's notice returns at once,
// after 300 ms, or never while the host holds a lock of its own around the close (the notice takes
// that lock): then the close waits for our call under way only up to kCloseWait, and the notice
// returns into the library once the host has let go of its lock, after the close.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "bench/PrivateDataHome.h"
#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/vst2/Vst2Interface.h"
#include "tests/aax/AaxLibrary.h"
#include "tests/aax/RecordingAaxHost.h"
#include "tools/host/ParameterChanges.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/Vst2Library.h"
#include "tools/host/Vst3Module.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kChannels = 2;
constexpr int kOversampling = 11;  // "Oversampling"; its normalised 0.0 is "None"
constexpr int kPreparedLatency = 5;  // "Auto" at 48 kHz
constexpr int kNoLatency = 0;        // "None"
constexpr auto kSlowAnswer = 300ms;
// Far past anything a working build takes: a broken one ends the program here instead of hanging.
constexpr auto kGiveUp = 20s;

enum class Answer { kAtOnce, kAfterSlowAnswer, kNever };

[[noreturn]] void GiveUp(const char* what) {
  std::fprintf(stderr, "qt_bench_close: %s within %lld s\n", what, static_cast<long long>(kGiveUp.count()));
  std::fflush(stderr);
  std::_Exit(1);  // the threads stuck in the host would hang the program's end
}

qt::bench::PrivateDataHome& DataHome() {
  static qt::bench::PrivateDataHome dataHome;
  return dataHome;
}

// The host's latency notice, whichever format's callback makes it. The notice of "None" answers as
// the benchmark asks; notices of any other latency return at once.
class LatencyNotice {
 public:
  explicit LatencyNotice(Answer answer) : mAnswer(answer) {}
  LatencyNotice(const LatencyNotice&) = delete;
  LatencyNotice& operator=(const LatencyNotice&) = delete;

  // The lock the host holds around its close when its notice never answers.
  std::mutex& HostLock() { return mHostLock; }

  // Inside the host's callback, on the plug-in's calling thread. Signals are sent with the lock
  // held, so a waiter that saw the last one finds nothing of this object in use any more.
  void Enter(int latency) {
    {
      std::lock_guard lock(mMutex);
      mTold.push_back(latency);
      mChanged.notify_all();
    }
    if (latency != kNoLatency) return;
    switch (mAnswer) {
      case Answer::kAtOnce: break;
      case Answer::kAfterSlowAnswer: std::this_thread::sleep_for(kSlowAnswer); break;
      case Answer::kNever: std::lock_guard hostLock(mHostLock); break;
    }
    std::lock_guard lock(mMutex);
    ++mReturned;
    mChanged.notify_all();
  }

  // Until a notice of that latency has entered the host.
  void AwaitEntered(int latency, const char* what) {
    std::unique_lock lock(mMutex);
    if (!mChanged.wait_for(lock, kGiveUp, [&] { return std::ranges::count(mTold, latency) > 0; })) GiveUp(what);
  }
  // Until every notice of "None" that entered the host has returned from it.
  void AwaitReturned() {
    std::unique_lock lock(mMutex);
    if (!mChanged.wait_for(lock, kGiveUp, [&] { return std::ranges::count(mTold, kNoLatency) == mReturned; })) {
      GiveUp("the host's latency notice did not return");
    }
  }

 private:
  const Answer mAnswer;
  std::mutex mHostLock;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<int> mTold;
  long mReturned = 0;
};

// Ends the program when a close has not returned by kGiveUp.
class CloseWatchdog {
 public:
  CloseWatchdog()
      : mThread([this] {
          std::unique_lock lock(mMutex);
          if (!mChanged.wait_for(lock, kGiveUp, [this] { return mReturned; })) GiveUp("the close did not return");
        }) {}
  ~CloseWatchdog() {
    {
      std::lock_guard lock(mMutex);
      mReturned = true;
    }
    mChanged.notify_all();
    mThread.join();
  }
  CloseWatchdog(const CloseWatchdog&) = delete;
  CloseWatchdog& operator=(const CloseWatchdog&) = delete;

 private:
  std::mutex mMutex;
  std::condition_variable mChanged;
  bool mReturned = false;
  std::thread mThread;
};

// One instance of one format, driven as a host drives it, its latency notices going to a
// LatencyNotice. Made prepared, with the prepared latency's notice passed.
class HostedInstance {
 public:
  virtual ~HostedInstance() = default;
  // Sets "Oversampling" to "None" and processes the block that takes it up.
  virtual void ChangeLatency() = 0;
  // What the host does before it closes: switches the instance off.
  virtual void SwitchOff() = 0;
  // The close, which the benchmark times.
  virtual void Close() = 0;

 protected:
  std::vector<float> mSamples = std::vector<float>(static_cast<std::size_t>(kBlock * kChannels), 0.25f);
  float* mChannels[kChannels] = {mSamples.data(), mSamples.data() + kBlock};
};

// --- VST 2 ---

// The host's callback: the instance's LatencyNotice is the record's user field.
std::intptr_t Vst2HostCallback(qt::vst2::PluginRecord* record, std::int32_t opcode, std::int32_t, std::intptr_t,
                               void* ptr, float) {
  constexpr std::int32_t kHostVersion = 1;
  switch (opcode) {
    case kHostVersion: return qt::vst2::kInterfaceVersion;
    case qt::vst2::kHostGetProductString:
      if (ptr == nullptr) return 0;
      std::strncpy(static_cast<char*>(ptr), "qt_bench_close", qt::vst2::kVendorTextSize - 1);
      return 1;
    case qt::vst2::kHostIoChanged:
      if (record != nullptr && record->user != nullptr) {
        static_cast<LatencyNotice*>(record->user)->Enter(std::atomic_ref(record->initialDelay).load());
      }
      return 1;
    default: return 0;
  }
}

class Vst2Hosted final : public HostedInstance {
 public:
  static std::unique_ptr<HostedInstance> Create(LatencyNotice& notice, std::string* error) {
    static qt::host::Vst2Library library;
    if (library.EntryPoint() == nullptr && !library.Load(QT_VST2_LIBRARY)) {
      *error = library.Error();
      return nullptr;
    }
    qt::vst2::PluginRecord* record = library.EntryPoint()(&Vst2HostCallback);
    if (record == nullptr || record->magic != qt::vst2::kRecordMagic) {
      *error = "the entry point handed back no plug-in record";
      return nullptr;
    }
    record->user = &notice;
    std::unique_ptr<Vst2Hosted> instance(new Vst2Hosted(*record));
    instance->Dispatch(qt::vst2::kOpOpen);
    qt::vst2::SpeakerArrangementHead arrangement{.type = 0, .numChannels = kChannels};
    if (instance->Dispatch(qt::vst2::kOpSetSpeakerArrangement, reinterpret_cast<std::intptr_t>(&arrangement),
                           &arrangement) != 1) {
      *error = "the stereo arrangement was refused";
      return nullptr;
    }
    instance->Dispatch(qt::vst2::kOpSetSampleRate, 0, nullptr, static_cast<float>(kSampleRate));
    instance->Dispatch(qt::vst2::kOpSetBlockSize, kBlock);
    instance->Dispatch(qt::vst2::kOpMainsChanged, 1);
    instance->mOn = true;
    // Switching on tells the prepared latency, on this thread.
    notice.AwaitEntered(kPreparedLatency, "the prepared latency was not told");
    return instance;
  }
  ~Vst2Hosted() override {
    if (mOn) SwitchOff();
    if (!mClosed) Close();
  }

  void ChangeLatency() override {
    mRecord.setParameter(&mRecord, kOversampling, 0.0f);
    mRecord.processReplacing(&mRecord, mChannels, mChannels, kBlock);
  }
  void SwitchOff() override {
    Dispatch(qt::vst2::kOpMainsChanged, 0);
    mOn = false;
  }
  // Ends the instance: the record is the library's no more.
  void Close() override {
    mClosed = true;
    Dispatch(qt::vst2::kOpClose);
  }

 private:
  explicit Vst2Hosted(qt::vst2::PluginRecord& record) : mRecord(record) {}
  std::intptr_t Dispatch(std::int32_t opcode, std::intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return mRecord.dispatcher(&mRecord, opcode, 0, value, ptr, opt);
  }

  qt::vst2::PluginRecord& mRecord;
  bool mOn = false;
  bool mClosed = false;
};

// --- VST 3 ---

class Vst3Hosted final : public HostedInstance {
 public:
  static std::unique_ptr<HostedInstance> Create(LatencyNotice& notice, std::string* error) {
    static qt::host::Vst3Module module;
    if (module.Factory() == nullptr && !module.Load(QT_VST3_BUNDLE)) {
      *error = module.Error();
      return nullptr;
    }
    std::unique_ptr<qt::host::PluginInstance> plugin = qt::host::PluginInstance::Create(module.Factory(), error);
    if (!plugin) return nullptr;
    // The host reads the new latency in its restart, as hosts do: that is the latency told.
    plugin->Handler().SetRestartHook([&notice, processor = plugin->Processor()] {
      notice.Enter(static_cast<int>(processor->getLatencySamples()));
    });
    // The host asks the latency as it switches the instance on: no notice of it follows.
    if (!plugin->Prepare(kSampleRate, kBlock, kChannels, Steinberg::Vst::kSample32) ||
        plugin->Latency() != kPreparedLatency) {
      *error = "the instance could not be prepared";
      return nullptr;
    }
    return std::unique_ptr<HostedInstance>(new Vst3Hosted(std::move(plugin)));
  }
  // The host releases the component once it has closed it.
  ~Vst3Hosted() override { mPlugin->Handler().SetRestartHook({}); }

  void ChangeLatency() override {
    qt::host::ParameterChanges changes;
    changes.Add(kOversampling, 0, 0.0);
    mPlugin->Process(mChannels, mChannels, kBlock, &changes, nullptr);
  }
  void SwitchOff() override { mPlugin->Stop(); }
  void Close() override { mPlugin->Component()->terminate(); }

 private:
  explicit Vst3Hosted(std::unique_ptr<qt::host::PluginInstance> plugin) : mPlugin(std::move(plugin)) {}

  std::unique_ptr<qt::host::PluginInstance> mPlugin;
};

// --- AAX ---

// The host's side of one AAX instance: its latency notices go to the LatencyNotice.
class NoticeController final : public qt::aax::AAX_IController {
 public:
  explicit NoticeController(LatencyNotice& notice) : mNotice(notice) {}

  qt::aax::AAX_Result GetSampleRate(double* rate) const override {
    *rate = kSampleRate;
    return qt::aax::AAX_SUCCESS;
  }
  qt::aax::AAX_Result GetHostName(char* name, std::uint32_t size) const override {
    std::strncpy(name, "qt_bench_close", size);
    return qt::aax::AAX_SUCCESS;
  }
  qt::aax::AAX_Result SetSignalLatency(std::int32_t samples) override {
    mNotice.Enter(samples);
    return qt::aax::AAX_SUCCESS;
  }
  qt::aax::AAX_Result TouchParameter(const char*) override { return qt::aax::AAX_SUCCESS; }
  qt::aax::AAX_Result SetParameterNormalizedValue(const char*, double) override { return qt::aax::AAX_SUCCESS; }
  qt::aax::AAX_Result ReleaseParameter(const char*) override { return qt::aax::AAX_SUCCESS; }

 private:
  LatencyNotice& mNotice;
};

// The library registered once, as a host does before it makes instances.
struct AaxRegistration {
  qt::aax::test::AaxLibrary library{QT_AAX_LIBRARY};
  qt::aax::test::RecordingAaxHost host;
  qt::aax::AAX_CProcPtr createEffect = nullptr;

  AaxRegistration() {
    qt::aax::AAX_ICollection* definition = nullptr;
    if (library.registerPlugin(&host, &definition) != qt::aax::AAX_SUCCESS) return;
    const auto procs = host.CreateProcs();
    if (const auto effect = procs.find(0); effect != procs.end()) createEffect = effect->second;
  }
};

class AaxHosted final : public HostedInstance {
 public:
  static std::unique_ptr<HostedInstance> Create(LatencyNotice& notice, std::string* error) try {
    static AaxRegistration registration;
    if (registration.createEffect == nullptr) {
      *error = "the library registered no effect";
      return nullptr;
    }
    auto* effect = static_cast<qt::aax::AAX_IEffectParameters*>(registration.createEffect());
    if (effect == nullptr) {
      *error = "the create procedure made no effect";
      return nullptr;
    }
    std::unique_ptr<AaxHosted> instance(new AaxHosted(registration, *effect, notice));
    if (effect->Initialize(&instance->mController) != qt::aax::AAX_SUCCESS) {
      *error = "Initialize failed";
      return nullptr;
    }
    instance->mInitialized = true;
    // The reset of the initialisation tells the prepared latency, from our editor thread.
    notice.AwaitEntered(kPreparedLatency, "the prepared latency was not told");
    return instance;
  } catch (const std::exception& failure) {
    *error = failure.what();  // the library could not be loaded
    return nullptr;
  }
  // The effect ends once our editor thread, too, has let go of it: the host may unload then.
  ~AaxHosted() override {
    if (mInitialized) Close();
    mEffect.Release();
    const auto giveUp = Clock::now() + kGiveUp;
    while (mRegistration.library.canUnloadNow(&mRegistration.host) != qt::aax::AAX_SUCCESS) {
      if (Clock::now() > giveUp) GiveUp("the effect was not ended");
      std::this_thread::sleep_for(1ms);
    }
  }

  void ChangeLatency() override {
    const std::string oversampling = std::to_string(kOversampling + 1);
    mEffect.UpdateParameterNormalizedValue(oversampling.c_str(), 0.0);
    mEffect.RenderAudio(mChannels, kChannels, mChannels, kChannels, kBlock);
  }
  void SwitchOff() override {}
  // The host deletes its controller afterwards, once it has released the effect.
  void Close() override {
    mInitialized = false;
    mEffect.Uninitialize();
  }

 private:
  AaxHosted(AaxRegistration& registration, qt::aax::AAX_IEffectParameters& effect, LatencyNotice& notice)
      : mRegistration(registration), mEffect(effect), mController(notice) {}

  AaxRegistration& mRegistration;
  qt::aax::AAX_IEffectParameters& mEffect;
  NoticeController mController;
  bool mInitialized = false;
};

// --- the benchmark ---

using CreateHosted = std::unique_ptr<HostedInstance> (*)(LatencyNotice&, std::string*);

// Reported: the mean, smallest and largest time of the close, in milliseconds.
void BM_Close(benchmark::State& state, CreateHosted create, Answer answer) {
  DataHome();
  std::vector<double> closeMs;
  for (auto _ : state) {
    LatencyNotice notice(answer);
    std::string error;
    std::unique_ptr<HostedInstance> instance = create(notice, &error);
    if (!instance) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The host takes its lock before the block, so its notice finds it taken.
    std::unique_lock hostLock(notice.HostLock(), std::defer_lock);
    if (answer == Answer::kNever) hostLock.lock();
    instance->ChangeLatency();
    notice.AwaitEntered(kNoLatency, "the new latency was not told");
    instance->SwitchOff();
    Clock::duration took{};
    {
      const CloseWatchdog watchdog;
      const auto start = Clock::now();
      instance->Close();
      took = Clock::now() - start;
    }
    if (hostLock.owns_lock()) hostLock.unlock();
    // The host's notice returns into the library now; the host releases the instance after.
    notice.AwaitReturned();
    instance.reset();
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    closeMs.push_back(std::chrono::duration<double, std::milli>(took).count());
  }
  if (closeMs.empty()) return;
  const double totalMs = std::accumulate(closeMs.begin(), closeMs.end(), 0.0);
  state.counters["close_ms"] = totalMs / static_cast<double>(closeMs.size());
  state.counters["close_min_ms"] = *std::ranges::min_element(closeMs);
  state.counters["close_max_ms"] = *std::ranges::max_element(closeMs);
}

[[maybe_unused]] const bool kRegistered = [] {
  struct Format {
    const char* name;
    CreateHosted create;
  };
  struct Behaviour {
    const char* name;
    Answer answer;
  };
  const Format formats[] = {{"vst2", &Vst2Hosted::Create}, {"vst3", &Vst3Hosted::Create}, {"aax", &AaxHosted::Create}};
  const Behaviour behaviours[] = {
      {"at_once", Answer::kAtOnce}, {"after_300ms", Answer::kAfterSlowAnswer}, {"never", Answer::kNever}};
  for (const Format& format : formats) {
    for (const Behaviour& behaviour : behaviours) {
      const std::string name = std::string("BM_Close/") + format.name + "/" + behaviour.name;
      benchmark::RegisterBenchmark(name.c_str(), &BM_Close, format.create, behaviour.answer)
          ->Iterations(3)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
