/*
 * Fakes the host's registration objects: a collection, its effect descriptors, their component
 * descriptors and those components' property maps. Every one writes each call into a single
 * CallLog and returns whatever result the log holds for that operation's name. Each object handed
 * to the plug-in is owned by its parent in a vector of unique_ptr, so the raw pointers stay valid
 * as long as the collection does. After registration, CreateProcs gathers the create procedures
 * that the descriptors stored.
 */
#include "tests/aax/RecordingAaxHost.h"

#include <cstdio>

namespace qt::aax::test {

namespace {

// Always ten characters, "0x" plus eight uppercase digits, so 1 gives "0x00000001"; the 16-byte
// buffer holds them with the terminator.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// A value with no case gives "?", so an unexpected property still shows up in the log instead of
// breaking the record.
const char* PropertyName(AAX_EProperty property) {
  switch (property) {
    using enum AAX_EProperty;
    case kManufacturerID: return "kManufacturerID";
    case kProductID: return "kProductID";
    case kPlugInID_Native: return "kPlugInID_Native";
    case kPlugInID_AudioSuite: return "kPlugInID_AudioSuite";
    case kInputStemFormat: return "kInputStemFormat";
    case kOutputStemFormat: return "kOutputStemFormat";
    case kLatencyContribution: return "kLatencyContribution";
    case kCanBypass: return "kCanBypass";
    case kUsesHostGeneratedGUI: return "kUsesHostGeneratedGUI";
    case kSupportsMultiMono: return "kSupportsMultiMono";
  }
  return "?";
}

const char* NodeName(AAX_EMIDINodeType type) {
  switch (type) {
    using enum AAX_EMIDINodeType;
    case kGlobal: return "global";
    case kLocalInput: return "input";
    case kLocalOutput: return "output";
    case kTransport: return "transport";
  }
  return "?";
}

class PropertyMap final : public AAX_IPropertyMap {
 public:
  explicit PropertyMap(CallLog& log) : mLog(log) {}
  // The cast prints a negative value as its 32-bit pattern, so -1 is logged as 0xFFFFFFFF.
  AAX_Result AddProperty(AAX_EProperty property, std::int32_t value) override {
    return mLog.Record("AddProperty",
                       std::string(PropertyName(property)) + " " + Hex(static_cast<std::uint32_t>(value)));
  }

 private:
  CallLog& mLog;
};

class Component final : public AAX_IComponentDescriptor {
 public:
  explicit Component(CallLog& log) : mLog(log) {}
  AAX_Result AddAudioIn() override { return mLog.Record("AddAudioIn"); }
  AAX_Result AddAudioOut() override { return mLog.Record("AddAudioOut"); }
  AAX_Result AddAuxOutputStem(std::uint32_t format, const char* name) override {
    return mLog.Record("AddAuxOutputStem", Hex(format) + " " + name);
  }
  AAX_Result AddSideChainIn() override { return mLog.Record("AddSideChainIn"); }
  AAX_Result AddMIDINode(AAX_EMIDINodeType type, const char* name, std::uint32_t mask) override {
    return mLog.Record("AddMIDINode", std::string(NodeName(type)) + " " + name + " " + Hex(mask));
  }
  // Only the meter count is logged; the meter IDs themselves are ignored.
  AAX_Result AddMeters(const AAX_CTypeID*, std::uint32_t count) override {
    return mLog.Record("AddMeters", std::to_string(count));
  }
  AAX_IPropertyMap* NewPropertyMap() override {
    // The result of Record is discarded, so a failure set for "NewPropertyMap" is logged but the
    // map is still returned.
    mLog.Record("NewPropertyMap");
    // Growing the vector moves the unique_ptrs, not the maps, so pointers returned earlier stay
    // valid while this component lives.
    return mProperties.emplace_back(std::make_unique<PropertyMap>(mLog)).get();
  }
  AAX_Result AddProcessProc(AAX_IPropertyMap*) override { return mLog.Record("AddProcessProc"); }

 private:
  CallLog& mLog;
  std::vector<std::unique_ptr<PropertyMap>> mProperties;
};

class Descriptor final : public AAX_IEffectDescriptor {
 public:
  explicit Descriptor(CallLog& log) : mLog(log) {}
  AAX_Result AddEffectName(const char* name) override { return mLog.Record("AddEffectName", name); }
  AAX_Result AddEffectCategory(std::uint32_t category) override {
    return mLog.Record("AddEffectCategory", Hex(category));
  }
  AAX_Result AddCreateProc(AAX_CProcPtr proc, AAX_CTypeID id) override {
    // The proc is stored before the result is known, so even a failed AddCreateProc keeps it; a
    // repeated id replaces the earlier proc.
    procs[id] = proc;
    return mLog.Record("AddCreateProc", std::to_string(id));
  }
  AAX_IComponentDescriptor* NewComponentDescriptor() override {
    mLog.Record("NewComponentDescriptor");
    return mComponents.emplace_back(std::make_unique<Component>(mLog)).get();
  }
  AAX_Result AddComponent(AAX_IComponentDescriptor*) override { return mLog.Record("AddComponent"); }

  std::map<AAX_CTypeID, AAX_CProcPtr> procs;

 private:
  CallLog& mLog;
  std::vector<std::unique_ptr<Component>> mComponents;
};

}  // namespace

AAX_Result CallLog::Record(const std::string& operation, const std::string& arguments) {
  // Empty arguments log the bare name ("AddAudioIn"); otherwise one space joins them. Failures are
  // matched on the operation alone, whatever the arguments.
  calls.push_back(arguments.empty() ? operation : operation + " " + arguments);
  const auto failure = failures.find(operation);
  return failure == failures.end() ? AAX_SUCCESS : failure->second;
}

class RecordingAaxHost::RecordingCollection final : public AAX_ICollection {
 public:
  RecordingCollection(CallLog& log, bool giveNoDescriptor) : mLog(log), mGiveNoDescriptor(giveNoDescriptor) {}
  AAX_IEffectDescriptor* NewEffectDescriptor() override {
    mLog.Record("NewEffectDescriptor");
    // The request is still logged before null is returned, so a test can see that it was asked.
    if (mGiveNoDescriptor) return nullptr;
    return descriptors.emplace_back(std::make_unique<Descriptor>(mLog)).get();
  }
  AAX_Result RegisterEffectInCollection(const char* id, const AAX_IEffectDescriptor*) override {
    return mLog.Record("RegisterEffectInCollection", id);
  }
  AAX_Result SetCollectionMaker(const char* maker) override { return mLog.Record("SetCollectionMaker", maker); }
  AAX_Result AddCollectionName(const char* name) override { return mLog.Record("AddCollectionName", name); }
  AAX_Result SetCollectionVersion(std::uint32_t version) override {
    return mLog.Record("SetCollectionVersion", Hex(version));
  }

  std::vector<std::unique_ptr<Descriptor>> descriptors;

 private:
  CallLog& mLog;
  bool mGiveNoDescriptor;
};

RecordingAaxHost::RecordingAaxHost() = default;
RecordingAaxHost::~RecordingAaxHost() = default;

AAX_ICollection* RecordingAaxHost::NewCollection() {
  // A second registration destroys the previous collection and every descriptor under it, so
  // pointers from the earlier one must not be used afterwards.
  mCollection = std::make_unique<RecordingCollection>(mLog, mGiveNoDescriptor);
  return mCollection.get();
}

const AAX_ICollection* RecordingAaxHost::Collection() const { return mCollection.get(); }

std::map<AAX_CTypeID, AAX_CProcPtr> RecordingAaxHost::CreateProcs() const {
  std::map<AAX_CTypeID, AAX_CProcPtr> procs;
  if (mCollection) {
    for (const auto& descriptor : mCollection->descriptors)
      procs.insert(descriptor->procs.begin(), descriptor->procs.end());
  }
  return procs;
}

// File and line are ignored. Traces bypass Record, so no failure setting applies to them.
void RecordingAaxHost::Trace(const char* text, const char*, int) { mLog.calls.push_back(std::string("Trace ") + text); }

}  // namespace qt::aax::test
