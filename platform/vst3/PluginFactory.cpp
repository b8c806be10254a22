/*
 * Registers plug-in classes with their creation functions and answers the host's factory queries:
 * the class count, class info in three forms, and instance creation by class id. One factory at a
 * time can be current, held in a process-wide atomic pointer that a dying factory clears only
 * while it still names itself. Reference counting deletes the factory on its last release.
 */
#include "platform/vst3/PluginFactory.h"

#include <atomic>
#include <cstring>

namespace qt::vst3 {
namespace {

using namespace Steinberg;

// The factory Current returns: null until MakeCurrent stores one, and null again once that factory
// is destroyed.
std::atomic<PluginFactory*> gCurrentFactory{nullptr};

}  // namespace

PluginFactory::PluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

PluginFactory::~PluginFactory() {
  PluginFactory* self = this;
  // Clears the pointer only if it still names this factory, so a factory made current later is
  // kept.
  gCurrentFactory.compare_exchange_strong(self, nullptr);
}

PluginFactory* PluginFactory::Current() { return gCurrentFactory.load(); }

void PluginFactory::MakeCurrent(PluginFactory* factory) { gCurrentFactory.store(factory); }

void PluginFactory::AddFactoryClass(const PClassInfo2& info, CreateFunction create, void* context) {
  RegisteredClass entry{info, {}, create, context};
  // The wide-character info is built once at registration, so getClassInfoUnicode only copies it.
  entry.infoW.fromAscii(info);
  mClasses.push_back(entry);
}

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  // Every factory interface version is answered with the same IPluginFactory3 pointer, which
  // derives from the older ones and from FUnknown.
  if (FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef() { return static_cast<uint32>(FUnknownPrivate::atomicAdd(mRefCount, 1)); }

uint32 PLUGIN_API PluginFactory::release() {
  // atomicAdd returns the new count: a release that takes the count from 1 to 0 deletes the
  // factory.
  const int32 remaining = FUnknownPrivate::atomicAdd(mRefCount, -1);
  if (remaining == 0) delete this;
  return static_cast<uint32>(remaining);
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses() { return static_cast<int32>(mClasses.size()); }

const PluginFactory::RegisteredClass* PluginFactory::ClassAt(int32 index) const {
  // A negative or out-of-range index gives null, which each getClassInfo call turns into
  // kInvalidArgument.
  if (index < 0 || index >= static_cast<int32>(mClasses.size())) return nullptr;
  return &mClasses[static_cast<size_t>(index)];
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  const RegisteredClass* entry = ClassAt(index);
  if (entry == nullptr || info == nullptr) return kInvalidArgument;
  *info = PClassInfo(entry->info.cid, entry->info.cardinality, entry->info.category, entry->info.name);
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  const RegisteredClass* entry = ClassAt(index);
  if (entry == nullptr || info == nullptr) return kInvalidArgument;
  *info = entry->info;
  return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  const RegisteredClass* entry = ClassAt(index);
  if (entry == nullptr || info == nullptr) return kInvalidArgument;
  *info = entry->infoW;
  return kResultOk;
}

// Any exception ends here as the host's failure: nothing may unwind into the host.
tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) try {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || iid == nullptr) return kInvalidArgument;
  for (const RegisteredClass& entry : mClasses) {
    // The first registered class with a matching id is created; a later entry with the same id is
    // never reached.
    if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0) continue;
    FUnknown* instance = entry.create(entry.context);
    if (instance == nullptr) return kNoInterface;
    // The host's reference comes from the query; ours from creation goes.
    const tresult result = instance->queryInterface(iid, obj);
    instance->release();
    if (result != kResultOk) *obj = nullptr;
    // Any failed query is reported as kNoInterface, and the instance is already released, so
    // nothing is leaked.
    return result == kResultOk ? kResultOk : kNoInterface;
  }
  return kNoInterface;
} catch (...) {
  return kInternalError;
}

// The host context is accepted and ignored.
tresult PLUGIN_API PluginFactory::setHostContext(FUnknown* /*context*/) { return kResultOk; }

}  // namespace qt::vst3
