/*
 * Loads the library once for each test suite, inside a temporary data home. New instances come
 * from three layered helpers: create, then open, then prepare for audio. A failure at any step
 * marks the test and hands back null.
 */
#include "tests/vst2/Vst2LibraryFixture.h"

#include <string>

namespace qt::host {

std::unique_ptr<test::TempDataHome> Vst2LibraryTest::sDataHome;
std::unique_ptr<Vst2Library> Vst2LibraryTest::sLibrary;

void Vst2LibraryTest::SetUpTestSuite() {
  // Instances read and create their per-user folder: keep it away from the real one.
  sDataHome = std::make_unique<test::TempDataHome>();
  sLibrary = std::make_unique<Vst2Library>();
  ASSERT_TRUE(sLibrary->Load(QT_VST2_LIBRARY)) << sLibrary->Error();
}

void Vst2LibraryTest::TearDownTestSuite() {
  // Teardown runs in the reverse order of setup, so the library is unloaded before its data home
  // goes.
  sLibrary.reset();
  sDataHome.reset();
}

std::unique_ptr<Vst2Instance> Vst2LibraryTest::NewInstance(const char* entry) {
  std::string error;
  auto instance = Vst2Instance::Create(*sLibrary, &error, entry);
  // EXPECT rather than ASSERT, because this helper returns a value. A failed create goes back as
  // null, which the helpers below check.
  EXPECT_NE(instance, nullptr) << error;
  return instance;
}

std::unique_ptr<Vst2Instance> Vst2LibraryTest::NewOpenInstance() {
  auto instance = NewInstance();
  if (instance) instance->Open();
  return instance;
}

std::unique_ptr<Vst2Instance> Vst2LibraryTest::NewPreparedInstance(int channels, double sampleRate) {
  auto instance = NewOpenInstance();
  // A refused prepare also returns null, so callers see one kind of failure.
  if (instance && !instance->Prepare(sampleRate, kMaxBlock, channels)) {
    ADD_FAILURE() << "prepare refused";
    return nullptr;
  }
  return instance;
}

}  // namespace qt::host
