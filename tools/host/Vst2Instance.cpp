/*
 * Drives one VST 2 plug-in through its record. Create calls the library entry point with the
 * static HostCallback, then stores the instance in record->user so later callbacks can find it.
 * Dispatch is the single path for opcode calls, and Prepare, Stop, the parameter-text and chunk
 * helpers all build on it. Processing and direct parameter get/set call the record's function
 * pointers instead. Each callback that reaches Answer is logged in mHostCalls with its thread.
 * mMutex guards that log, the product name and the hook, all of which are shared with callbacks.
 */
#include "tools/host/Vst2Instance.h"

#include <cstring>
#include <utility>

namespace qt::host {

namespace {

// What a host answers for the interface version it speaks.
constexpr std::int32_t kHostOpcodeVersion = 1;

}  // namespace

std::unique_ptr<Vst2Instance> Vst2Instance::Create(const Vst2Library& library, std::string* error,
                                                   const char* entryName) {
  const Vst2Library::Entry entry = library.EntryPoint(entryName);
  if (entry == nullptr) {
    *error = std::string("no entry point ") + entryName;
    return nullptr;
  }
  // Until record->user is set below, any callback the plug-in makes from inside the entry point
  // finds no instance, so only the version query gets an answer and nothing is recorded.
  vst2::PluginRecord* record = entry(&HostCallback);
  // A null pointer, or a record without the expected magic value, is refused before any of its
  // fields are used.
  if (record == nullptr || record->magic != vst2::kRecordMagic) {
    *error = "the entry point handed back no plug-in record";
    return nullptr;
  }
  std::unique_ptr<Vst2Instance> instance(new Vst2Instance());
  instance->mRecord = record;
  // The static HostCallback finds this object through user; the heap object does not move when the
  // unique_ptr is returned.
  record->user = instance.get();
  return instance;
}

Vst2Instance::~Vst2Instance() {
  Stop();
  // Mains-off, if the plug-in is running, goes out before close; the record is not touched after
  // close.
  Dispatch(vst2::kOpClose);
}

std::intptr_t Vst2Instance::Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                     float opt) {
  return mRecord->dispatcher(mRecord, opcode, index, value, ptr, opt);
}

bool Vst2Instance::Prepare(double sampleRate, int maxBlockSize, int channels) {
  // Stopping first means a second Prepare switches the plug-in off before it changes the
  // arrangement.
  Stop();
  vst2::SpeakerArrangementHead arrangement{.type = 0, .numChannels = channels};
  // Only a return of 1 counts as accepted; otherwise the remaining setup calls are not made and
  // mRunning stays false.
  if (Dispatch(vst2::kOpSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t>(&arrangement), &arrangement) != 1) {
    return false;
  }
  // The sample rate travels in the float opt argument, so it arrives at float precision.
  Dispatch(vst2::kOpSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
  Dispatch(vst2::kOpSetBlockSize, 0, maxBlockSize);
  Dispatch(vst2::kOpMainsChanged, 0, 1);
  mRunning = true;
  return true;
}

void Vst2Instance::Stop() {
  // Mains-off is sent only while running, so repeated Stop calls, or the destructor after Stop,
  // send nothing more.
  if (mRunning) Dispatch(vst2::kOpMainsChanged, 0, 0);
  mRunning = false;
}

void Vst2Instance::Process(float** inputs, float** outputs, int frames) {
  mRecord->processReplacing(mRecord, inputs, outputs, frames);
}

void Vst2Instance::Process(double** inputs, double** outputs, int frames) {
  mRecord->processDoubleReplacing(mRecord, inputs, outputs, frames);
}

std::string Vst2Instance::ParamText(std::int32_t opcode, int index) {
  // Zero-filled, so if the plug-in writes nothing the result is an empty string.
  char text[256] = {};
  Dispatch(opcode, index, 0, text);
  return text;
}

std::optional<int> Vst2Instance::FindParameter(const std::string& name) {
  // Linear search by name, one dispatch per parameter; the first exact match wins.
  for (int i = 0; i < mRecord->numParams; ++i) {
    if (ParamText(vst2::kOpGetParamName, i) == name) return i;
  }
  return std::nullopt;
}

bool Vst2Instance::SetParamFromText(int index, const std::string& text) {
  return Dispatch(vst2::kOpString2Parameter, index, 0, const_cast<char*>(text.c_str())) == 1;
}

std::vector<std::uint8_t> Vst2Instance::GetChunk(bool program) {
  void* data = nullptr;
  // The plug-in returns the size and points data at its own memory; the bytes are copied out at
  // once.
  const std::intptr_t size = Dispatch(vst2::kOpGetChunk, program ? 1 : 0, 0, &data);
  // No chunk or a non-positive size gives an empty vector.
  if (data == nullptr || size <= 0) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return {bytes, bytes + size};
}

bool Vst2Instance::SetChunk(bool program, const std::vector<std::uint8_t>& bytes) {
  // Hosts hand over their own copy, which the plug-in must not keep.
  std::vector<std::uint8_t> copy = bytes;
  return Dispatch(vst2::kOpSetChunk, program ? 1 : 0, static_cast<std::intptr_t>(copy.size()), copy.data()) == 1;
}

std::vector<Vst2Instance::HostCall> Vst2Instance::HostCalls() const {
  std::lock_guard lock(mMutex);
  // Returns a copy taken under the lock, so callers can inspect it while the plug-in keeps calling
  // back.
  return mHostCalls;
}

std::vector<Vst2Instance::HostCall> Vst2Instance::HostCalls(std::int32_t opcode) const {
  std::vector<HostCall> calls;
  for (const HostCall& call : HostCalls()) {
    if (call.opcode == opcode) calls.push_back(call);
  }
  return calls;
}

void Vst2Instance::ClearHostCalls() {
  std::lock_guard lock(mMutex);
  mHostCalls.clear();
}

void Vst2Instance::SetProductName(std::string name) {
  std::lock_guard lock(mMutex);
  mProductName = std::move(name);
}

void Vst2Instance::SetHostCallHook(std::function<void(const HostCall&)> hook) {
  std::lock_guard lock(mMutex);
  mHook = std::move(hook);
}

std::intptr_t Vst2Instance::HostCallback(vst2::PluginRecord* record, std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt) {
  // The thread id is taken here, so it names the thread the plug-in called on.
  const HostCall call{opcode, index, value, opt, std::this_thread::get_id()};
  if (record == nullptr || record->user == nullptr) return opcode == kHostOpcodeVersion ? vst2::kInterfaceVersion : 0;
  return static_cast<Vst2Instance*>(record->user)->Answer(call, ptr);
}

// Records the call, runs the hook without holding the lock, and answers what a host answers.
std::intptr_t Vst2Instance::Answer(const HostCall& call, void* ptr) {
  // The hook and name are copied under the lock and used after it is released. The hook may then
  // call HostCalls or SetHostCallHook without deadlocking on the non-recursive mutex.
  std::function<void(const HostCall&)> hook;
  std::string productName;
  {
    std::lock_guard lock(mMutex);
    mHostCalls.push_back(call);
    hook = mHook;
    if (call.opcode == vst2::kHostGetProductString) productName = mProductName;
  }
  if (hook) hook(call);
  switch (call.opcode) {
    case kHostOpcodeVersion: return vst2::kInterfaceVersion;
    case vst2::kHostGetProductString:
      // At most kVendorTextSize - 1 characters are copied into the plug-in's buffer; 1 reports
      // that a buffer was filled.
      if (ptr != nullptr) std::strncpy(static_cast<char*>(ptr), productName.c_str(), vst2::kVendorTextSize - 1);
      return ptr != nullptr ? 1 : 0;
    case vst2::kHostIoChanged:
    case vst2::kHostSizeWindow:
    case vst2::kHostUpdateDisplay:
    case vst2::kHostBeginEdit:
    // These requests are acknowledged with 1; every other opcode gets 0, meaning not supported.
    case vst2::kHostEndEdit: return 1;
    default: return 0;
  }
}

}  // namespace qt::host
