#pragma once

#include <cstddef>
#include <cstdint>

// Our definition of the published VST 2 binary interface, as hosts on Linux x86-64 expect it: the
// plug-in record a host receives from the entry point, the host callback, and the opcodes and
// flags this plug-in uses. Entry points take and return pointer-width values and use the
// platform's default C calling convention; the layout is checked below field by field.
namespace qt::vst2 {

struct PluginRecord;

// The host's side: every call from the plug-in into the host goes through it.
using HostCallback = std::intptr_t (*)(PluginRecord* record, std::int32_t opcode, std::int32_t index,
                                       std::intptr_t value, void* ptr, float opt);

// The plug-in's side, as the record holds it.
using DispatcherProc = std::intptr_t (*)(PluginRecord* record, std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt);
using ProcessProc = void (*)(PluginRecord* record, float** inputs, float** outputs, std::int32_t frames);
using ProcessDoubleProc = void (*)(PluginRecord* record, double** inputs, double** outputs, std::int32_t frames);
using SetParameterProc = void (*)(PluginRecord* record, std::int32_t index, float value);
using GetParameterProc = float (*)(PluginRecord* record, std::int32_t index);

inline constexpr std::int32_t kRecordMagic = 0x56737450;  // 'VstP'

struct PluginRecord {
  std::int32_t magic = kRecordMagic;
  DispatcherProc dispatcher = nullptr;
  ProcessProc process = nullptr;  // the accumulating form, kept for old hosts
  SetParameterProc setParameter = nullptr;
  GetParameterProc getParameter = nullptr;
  std::int32_t numPrograms = 0;
  std::int32_t numParams = 0;
  std::int32_t numInputs = 0;
  std::int32_t numOutputs = 0;
  std::int32_t flags = 0;
  std::intptr_t reserved1 = 0;
  std::intptr_t reserved2 = 0;
  std::int32_t initialDelay = 0;
  std::int32_t realQualities = 0;
  std::int32_t offQualities = 0;
  float ioRatio = 1.0f;
  void* object = nullptr;  // the plug-in's own object
  void* user = nullptr;    // the host's
  std::int32_t uniqueId = 0;
  std::int32_t version = 0;
  ProcessProc processReplacing = nullptr;
  ProcessDoubleProc processDoubleReplacing = nullptr;
  char future[56] = {};
};

static_assert(sizeof(void*) == 8, "the layout below is the 64-bit one");
static_assert(offsetof(PluginRecord, magic) == 0);
static_assert(offsetof(PluginRecord, dispatcher) == 8);
static_assert(offsetof(PluginRecord, process) == 16);
static_assert(offsetof(PluginRecord, setParameter) == 24);
static_assert(offsetof(PluginRecord, getParameter) == 32);
static_assert(offsetof(PluginRecord, numPrograms) == 40);
static_assert(offsetof(PluginRecord, numParams) == 44);
static_assert(offsetof(PluginRecord, numInputs) == 48);
static_assert(offsetof(PluginRecord, numOutputs) == 52);
static_assert(offsetof(PluginRecord, flags) == 56);
static_assert(offsetof(PluginRecord, reserved1) == 64);
static_assert(offsetof(PluginRecord, reserved2) == 72);
static_assert(offsetof(PluginRecord, initialDelay) == 80);
static_assert(offsetof(PluginRecord, realQualities) == 84);
static_assert(offsetof(PluginRecord, offQualities) == 88);
static_assert(offsetof(PluginRecord, ioRatio) == 92);
static_assert(offsetof(PluginRecord, object) == 96);
static_assert(offsetof(PluginRecord, user) == 104);
static_assert(offsetof(PluginRecord, uniqueId) == 112);
static_assert(offsetof(PluginRecord, version) == 116);
static_assert(offsetof(PluginRecord, processReplacing) == 120);
static_assert(offsetof(PluginRecord, processDoubleReplacing) == 128);
static_assert(sizeof(PluginRecord) == 192);

// Record flags.
enum RecordFlag : std::int32_t {
  kFlagHasEditor = 1 << 0,
  kFlagCanMono = 1 << 3,
  kFlagCanReplacing = 1 << 4,
  kFlagProgramChunks = 1 << 5,
  kFlagIsInstrument = 1 << 8,
  kFlagCanDoubleReplacing = 1 << 12,
};

// What the host asks through the dispatcher.
enum Opcode : std::int32_t {
  kOpOpen = 0,
  kOpClose = 1,
  kOpSetProgram = 2,              // value: program index
  kOpGetProgram = 3,
  kOpSetProgramName = 4,          // ptr: text
  kOpGetProgramName = 5,          // ptr: kProgramNameSize bytes
  kOpGetParamLabel = 6,           // index, ptr: kParamTextSize bytes
  kOpGetParamDisplay = 7,
  kOpGetParamName = 8,
  kOpSetSampleRate = 10,          // opt
  kOpSetBlockSize = 11,           // value
  kOpMainsChanged = 12,           // value: 0 off, 1 on
  kOpEditGetRect = 13,            // ptr: EditorRect**
  kOpEditOpen = 14,               // ptr: the host's window (X11 window id)
  kOpEditClose = 15,
  kOpEditIdle = 19,
  kOpGetChunk = 23,               // index: 1 program, 0 bank; ptr: void**; returns the size
  kOpSetChunk = 24,               // index as above; value: size; ptr: the data
  kOpCanBeAutomated = 26,         // index
  kOpString2Parameter = 27,       // index, ptr: text
  kOpGetProgramNameIndexed = 29,  // index, ptr: kProgramNameSize bytes
  kOpGetPlugCategory = 35,
  kOpSetSpeakerArrangement = 42,  // value: inputs, ptr: outputs (SpeakerArrangement*)
  kOpSetBypass = 44,              // value: 1 on, 0 off
  kOpGetEffectName = 45,          // ptr: kNameSize bytes
  kOpGetVendorString = 47,        // ptr: kVendorTextSize bytes
  kOpGetProductString = 48,       // ptr: kVendorTextSize bytes
  kOpGetVendorVersion = 49,
  kOpCanDo = 51,                  // ptr: text; returns 1 yes, -1 no, 0 unknown
  kOpGetTailSize = 52,
  kOpGetVstVersion = 58,
  kOpSetProcessPrecision = 77,    // value: 0 single, 1 double
};

// What the plug-in asks of the host through its callback.
enum HostOpcode : std::int32_t {
  kHostAutomate = 0,            // index, opt: normalised value
  kHostIoChanged = 13,          // the record's counts or initial delay changed
  kHostSizeWindow = 15,         // index: width, value: height
  kHostGetProductString = 33,   // ptr: kVendorTextSize bytes
  kHostUpdateDisplay = 42,
  kHostBeginEdit = 43,          // index
  kHostEndEdit = 44,            // index
};

// Text buffers as hosts size them, terminator included.
inline constexpr std::size_t kParamTextSize = 32;
inline constexpr std::size_t kProgramNameSize = 24;
inline constexpr std::size_t kNameSize = 32;
inline constexpr std::size_t kVendorTextSize = 64;

inline constexpr std::int32_t kInterfaceVersion = 2400;
inline constexpr std::int32_t kCategoryEffect = 1;

// The editor's rectangle as effEditGetRect hands it out.
struct EditorRect {
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
};
static_assert(sizeof(EditorRect) == 8);

// The head of a speaker arrangement; the per-speaker records after it are not read.
struct SpeakerArrangementHead {
  std::int32_t type;
  std::int32_t numChannels;
};

}  // namespace qt::vst2
