#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp/RelaxedAtomic.h"
#include "platform/framework/HostCallRouter.h"
#include "platform/framework/IPlugAPIBase.h"
#include "platform/framework/IPlugProcessor.h"
#include "platform/framework/RefCount.h"
#include "platform/framework/SharedEditorThread.h"
#include "platform/framework/StateChunk.h"
#include "platform/framework/ThreadMark.h"
#include "platform/vst2/Vst2Interface.h"

namespace qt {

class X11ChildWindow;

// The framework's VST 2 wrapper: the plug-in record a host drives the instance through, filled from
// the configuration at construction, with the dispatcher, both replacing process calls and the
// parameter calls behind it. The host owns the instance through the record: its close request
// ends it, at once or, when a task of its editor work holds it, as that task ends; the close never
// waits for such a task. Editor work runs on the library's shared editor thread.
//
// Host calls: a value the host sets is not reported back to it, but a link follower it moves is,
// as a plain automate call (so are the followers the announcement on opening moves: no host records
// an edit of its own there); nothing is reported while a chunk, or a program the host switches to,
// is restored; the latency reaches the host (initial delay, then
// the I/O-changed call) at once from the host's own calls, and from the editor thread when a
// process call changed it. While the editor is open, calls our editor thread makes wait for the
// host's next editor idle call on its UI thread; the editor's close makes what waits and ends the
// page's gestures on the closing thread. No lock of ours is held around any host call; none is
// made from our threads for the page once the editor's close began, and the instance's close
// returns only once no call of ours is inside the host and none can begin.
class IPlugVST2 : private SharedEditorThread, public IPlugAPIBase, public IPlugProcessor {
 public:
  // info.hostCallback is the host's callback; null makes a plug-in that calls no host.
  IPlugVST2(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugVST2() override;

  vst2::PluginRecord& Record() { return mRecord; }
  const HostCallRouter& HostCalls() const { return mHostCalls; }

 protected:
  void InformHostOfParamChange(int paramIdx, double normalized) override;
  void BeginInformHostOfParamChange(int paramIdx) override { mHostCalls.BeginEdit(paramIdx); }
  void EndInformHostOfParamChange(int paramIdx) override { mHostCalls.EndEdit(paramIdx); }
  void EndInformHostOfPageParamChanges() override { mHostCalls.EndPageEdits(); }
  void InformHostOfLatencyChange(int samples) override;
  // Hosts ask for the tail; there is nothing to tell them.
  void InformHostOfTailChange(int) override {}
  // The changed values as automate calls, then the display update.
  void InformHostOfRestoredValues(const std::vector<int>& changed) override;
  void RequestHostEditorSize(int width, int height) override;
  // A latency change a process call found, told from the editor thread once the host opened us.
  void OnEditorNotice() override;
  bool RetainForEditorWork() override { return mRefCount.TryAdd(); }
  void ReleaseFromEditorWork() override { Release(); }

  // Makes the web view for the page in the host's window `parent` at the given size: our editor
  // process in a window of ours inside it. Nothing when the editor process cannot run here or the
  // window cannot be made.
  virtual MakeWebView MakeWebViewFor(std::uint32_t parent, int width, int height);

 private:
  static IPlugVST2& Of(vst2::PluginRecord* record) { return *static_cast<IPlugVST2*>(record->object); }
  static std::intptr_t DispatchEntry(vst2::PluginRecord* record, std::int32_t opcode, std::int32_t index,
                                     std::intptr_t value, void* ptr, float opt);
  static void ProcessEntry(vst2::PluginRecord* record, float** inputs, float** outputs, std::int32_t frames);
  static void ProcessDoubleEntry(vst2::PluginRecord* record, double** inputs, double** outputs, std::int32_t frames);
  static void SetParameterEntry(vst2::PluginRecord* record, std::int32_t index, float value);
  static float GetParameterEntry(vst2::PluginRecord* record, std::int32_t index);

  // The dispatcher's opcodes (IPlugVST2Dispatch.cpp).
  std::intptr_t Dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
  void Open();
  void Close();
  // Lets go of one hold; the last ends the instance.
  void Release();
  std::intptr_t WriteParamText(std::int32_t opcode, int paramIdx, char* text) const;
  bool SetParamFromText(int paramIdx, const char* text);
  std::intptr_t GetChunk(bool program, void** data);
  bool SetChunk(bool program, const void* data, std::intptr_t size);
  bool SetSpeakerArrangement(const void* inputs, const void* outputs);
  std::intptr_t CanDo(const char* text) const;

  // The editor in the host's window (IPlugVST2Editor.cpp).
  std::intptr_t GetEditorRect(void* ptr);
  bool OpenEditorWindow(void* parent);
  void CloseEditorWindow();
  // Host UI thread, at the editor's idle: a host whose window came out larger than the editor is
  // asked to fit it.
  void FollowHostWindow();

  template <typename Sample>
  void Process(Sample** inputs, Sample** outputs, std::int32_t frames);
  // A value the host sets: the store rule, the page's copy queued, then the change applied.
  void SetParamFromHost(int paramIdx, double value);

  std::intptr_t CallHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                         float opt = 0.0f);
  void MakeHostCall(const HostCall& call);

  // The host's hold from creation to its close request, and one per running task of editor work.
  RefCount mRefCount;
  vst2::HostCallback mHostCallback;
  vst2::PluginRecord mRecord;
  vst2::EditorRect mEditorRect;
  HostCallRouter mHostCalls;
  // Set for the duration of a process call, a chunk restore or program switch, and a value the host
  // sets (or the announcement on opening).
  ThreadMark mProcessThread;
  ThreadMark mRestoreThread;
  ThreadMark mHostSetThread;
  RelaxedAtomic<bool> mHostBypass{false};
  // Set once the host has opened the instance: before that, the host may still be filling in the
  // record, so our editor thread does not call it. Release/acquire, for the record's fields.
  std::atomic<bool> mOpened{false};
  RelaxedAtomic<int> mChannels;
  // What GetChunk hands a host thread stays valid and unchanged until that thread asks for the same
  // kind again: each thread that asks has buffers of its own, kept until it has ended.
  struct HandedChunks {
    int thread;
    StateChunk program;
    StateChunk bank;
  };
  std::mutex mChunkMutex;
  std::list<HandedChunks> mHandedChunks;
  // The host's UI thread only: whether the host has the editor open, and our window in its own.
  bool mEditorOnHost = false;
  std::unique_ptr<X11ChildWindow> mEditorWindow;
  // Whether the host was asked to take back the room it added to its window, for the page's size
  // it was last asked for; host UI thread.
  enum class HostWindowFit { kNone, kAsked, kSettled };
  HostWindowFit mHostWindowFit = HostWindowFit::kNone;
  static constexpr int kMostHostAllowance = 64;
};

}  // namespace qt
