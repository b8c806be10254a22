#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/aax/IACFUnknown.h"

namespace qt::aax::test {

// Every call the plug-in makes into the host's registration objects, in order, as text: the
// operation's name and its arguments ("AddEffectName QuorvaTrelix", "AddProperty kCanBypass 0x00000001").
// A failure set for an operation's name makes every call of it answer that result (and still be
// recorded).
struct CallLog {
  std::vector<std::string> calls;
  std::map<std::string, AAX_Result> failures;

  AAX_Result Record(const std::string& operation, const std::string& arguments = {});
};

// The host's collection with its descriptors, component descriptors and property maps, all
// recording into one log; and the host object that ACFRegisterPlugin receives, with a trace facility
// that records "Trace <text>".
class RecordingAaxHost final : public IACFUnknown, private AAX_ITrace {
 public:
  RecordingAaxHost();
  ~RecordingAaxHost() override;

  CallLog& Log() { return mLog; }
  // The collection gives no effect descriptor.
  void GiveNoDescriptor() { mGiveNoDescriptor = true; }
  // The procedures registered with AddCreateProc, by id.
  std::map<AAX_CTypeID, AAX_CProcPtr> CreateProcs() const;
  const AAX_ICollection* Collection() const;

  AAX_ICollection* NewCollection() override;
  AAX_ITrace* TraceFacility() override { return this; }

 private:
  class RecordingCollection;
  void Trace(const char* text, const char* file, int line) override;

  CallLog mLog;
  bool mGiveNoDescriptor = false;
  std::unique_ptr<RecordingCollection> mCollection;
};

}  // namespace qt::aax::test
