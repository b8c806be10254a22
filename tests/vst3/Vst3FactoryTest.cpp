/*
 * Checks the built bundle's plug-in factory through the fixture's loaded module and, in one test,
 * through a separate dlopen of the library. The tests cover several points: GetPluginFactory hands
 * out one shared, reference-counted factory; the factory and class info calls report fixed values;
 * a created instance starts with a single reference; unknown class or interface ids give
 * kNoInterface and a null object; and a factory released to zero is replaced by a new one on the
 * next call.
 */
#include "tests/vst3/Vst3BundleFixture.h"

#include "platform/vst3/Vst3Text.h"

#include <dlfcn.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstring>

namespace qt::host {
namespace {

using namespace Steinberg;
using GetFactoryFunc = IPluginFactory* (*)();

// On Linux the SDK's identifier type lays the four words out most significant byte first.
constexpr std::uint8_t kClassIdBytes[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                            0x51, 0x76, 0x72, 0x61, 0x44, 0x65, 0x44, 0x6F};

class Vst3FactoryTest : public Vst3BundleTest {
 protected:
  // The fixture's module holds the library and one factory reference.
  static GetFactoryFunc FactoryEntry() {
    // Looks the entry point up in the module's open library handle, so each call reaches the
    // factory function a host would call.
    return reinterpret_cast<GetFactoryFunc>(dlsym(Module().Handle(), "GetPluginFactory"));
  }

  // addRef and release report the count after the change.
  static uint32 RefCount(FUnknown* object) {
    // Subtracting the reference just added and then releasing it leaves the count as found. With
    // two holders, addRef returns 3 and this reports 2.
    const uint32 count = object->addRef() - 1;
    object->release();
    return count;
  }
};

TEST_F(Vst3FactoryTest, RepeatedCallsShareOneCountedFactory) {
  IPluginFactory* first = FactoryEntry()();
  const uint32 before = RefCount(first);
  IPluginFactory* second = FactoryEntry()();
  EXPECT_EQ(second, first);
  EXPECT_EQ(RefCount(first), before + 1);
  second->release();
  first->release();
}

TEST_F(Vst3FactoryTest, DescribesTheVendorAndTheOneClass) {
  IPluginFactory* factory = Module().Factory();
  PFactoryInfo factoryInfo{};
  ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
  EXPECT_STREQ(factoryInfo.vendor, "Quorva");
  EXPECT_EQ(factoryInfo.flags, 16);
  ASSERT_EQ(factory->countClasses(), 1);

  // getClassInfo2 and getClassInfoUnicode are reached only through IPluginFactory3, so a factory
  // without it fails the test here.
  FUnknownPtr<IPluginFactory3> factory3(factory);
  ASSERT_TRUE(factory3);
  PClassInfo2 info{};
  ASSERT_EQ(factory3->getClassInfo2(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, kClassIdBytes, 16), 0);
  EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_STREQ(info.name, "QuorvaTrelix");
  EXPECT_EQ(info.classFlags, 2u);
  EXPECT_STREQ(info.subCategories, "Fx|Saturation");
  EXPECT_STREQ(info.vendor, "");
  EXPECT_STREQ(info.version, "1.0.1");
  EXPECT_STREQ(info.sdkVersion, "VST 3.7.7");

  PClassInfoW wide{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_EQ(std::memcmp(wide.cid, kClassIdBytes, 16), 0);
  EXPECT_EQ(vst3::ToUtf8(wide.name), "QuorvaTrelix");
  EXPECT_EQ(vst3::ToUtf8(wide.sdkVersion), "VST 3.7.7");
}

TEST_F(Vst3FactoryTest, CreatedInstanceBelongsToTheHostAlone) {
  void* object = nullptr;
  ASSERT_EQ(Module().Factory()->createInstance(reinterpret_cast<const char*>(kClassIdBytes),
                                               Vst::IAudioProcessor::iid, &object),
            kResultOk);
  auto* processor = static_cast<Vst::IAudioProcessor*>(object);
  // An addRef that returns 2 shows the host's pointer is the only reference, so the second release
  // returns 0 and destroys the instance.
  EXPECT_EQ(processor->addRef(), 2u);
  processor->release();
  EXPECT_EQ(processor->release(), 0u);
}

TEST_F(Vst3FactoryTest, UnknownClassOrInterfaceGivesNoObject) {
  std::uint8_t wrongClass[16];
  std::memcpy(wrongClass, kClassIdBytes, 16);
  // Flipping the lowest bit of the last byte gives a class id one bit away from the real one.
  wrongClass[15] ^= 1;
  const TUID unknownInterface = INLINE_UID(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);

  struct Case {
    const std::uint8_t* cid;
    const char* iid;
  };
  for (const Case& c : {Case{wrongClass, Vst::IAudioProcessor::iid}, Case{kClassIdBytes, unknownInterface}}) {
    // Starting from a non-null value shows that the factory clears the out pointer on failure
    // rather than leaving it as it was.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(Module().Factory()->createInstance(reinterpret_cast<const char*>(c.cid), c.iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);  // and the sanitizer build sees no leaked instance
  }
}

// Its own load of the library, so that no other reference keeps the factory alive.
TEST(Vst3FactoryLifetimeTest, ANewFactoryFollowsTheLastRelease) {
  void* library = dlopen(Vst3Module::SharedObjectPath(QT_VST3_BUNDLE).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<GetFactoryFunc>(dlsym(library, "GetPluginFactory"));
  ASSERT_NE(entry, nullptr);

  IPluginFactory* first = entry();
  // Releasing the only reference returns 0, so the next entry call must build a fresh factory,
  // which is checked below to still describe the class.
  EXPECT_EQ(first->release(), 0u);  // gone; the sanitizer build checks nothing leaked
  IPluginFactory* second = entry();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->countClasses(), 1);
  PClassInfo info{};
  ASSERT_EQ(second->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, kClassIdBytes, 16), 0);
  EXPECT_EQ(second->release(), 0u);
  dlclose(library);
}

}  // namespace
}  // namespace qt::host
