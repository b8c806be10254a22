#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/Vst2Interface.h"
#include "tools/host/Vst2Library.h"

namespace qt::host {

// One instance of a VST 2 plug-in, driven the way a host drives it through the record, with the
// host callback that records every call the plug-in makes into the host and the thread it came on.
class Vst2Instance {
 public:
  struct HostCall {
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t value;
    float opt;
    std::thread::id thread;
  };

  // Calls the library's entry point of that name with this host's callback; null with *error set
  // when the library hands back no record. The instance is not opened yet.
  static std::unique_ptr<Vst2Instance> Create(const Vst2Library& library, std::string* error,
                                              const char* entryName = "VSTPluginMain");
  // Switches the plug-in off when it runs, then closes it, which ends it.
  ~Vst2Instance();
  Vst2Instance(const Vst2Instance&) = delete;
  Vst2Instance& operator=(const Vst2Instance&) = delete;

  vst2::PluginRecord& Record() const { return *mRecord; }
  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0.0f);

  void Open() { Dispatch(vst2::kOpOpen); }
  // The product name the host callback gives the plug-in when it asks; "qtrelix-host" unless set.
  void SetProductName(std::string name);
  // Speaker arrangement for the channel count (1 or 2), sample rate, block size, then switched on.
  bool Prepare(double sampleRate, int maxBlockSize, int channels);
  // Switched off; a later Prepare switches it on again.
  void Stop();

  // One replacing process call of the record's channel counts.
  void Process(float** inputs, float** outputs, int frames);
  void Process(double** inputs, double** outputs, int frames);

  void SetParameter(int index, float normalized) { mRecord->setParameter(mRecord, index, normalized); }
  float GetParameter(int index) const { return mRecord->getParameter(mRecord, index); }
  // The parameter's name, display text or label (kOpGetParamName, kOpGetParamDisplay, kOpGetParamLabel).
  std::string ParamText(std::int32_t opcode, int index);
  std::optional<int> FindParameter(const std::string& name);
  bool SetParamFromText(int index, const std::string& text);

  // Program (true) or bank chunk as the host keeps it in a project, and restoring one.
  std::vector<std::uint8_t> GetChunk(bool program);
  bool SetChunk(bool program, const std::vector<std::uint8_t>& bytes);

  std::vector<HostCall> HostCalls() const;
  // The calls of one opcode.
  std::vector<HostCall> HostCalls(std::int32_t opcode) const;
  void ClearHostCalls();
  // Runs inside the host callback after a call is recorded, on the plug-in's calling thread.
  void SetHostCallHook(std::function<void(const HostCall&)> hook);

 private:
  Vst2Instance() = default;
  static std::intptr_t HostCallback(vst2::PluginRecord* record, std::int32_t opcode, std::int32_t index,
                                    std::intptr_t value, void* ptr, float opt);
  std::intptr_t Answer(const HostCall& call, void* ptr);

  vst2::PluginRecord* mRecord = nullptr;
  bool mRunning = false;
  mutable std::mutex mMutex;
  std::vector<HostCall> mHostCalls;
  std::function<void(const HostCall&)> mHook;
  std::string mProductName = "qtrelix-host";
};

}  // namespace qt::host
