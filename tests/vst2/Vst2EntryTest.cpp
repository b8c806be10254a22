/*
 * Checks what the loaded library hands a host through its entry points. It covers the plug-in
 * record's identity, counts, flags and callbacks, and the record's editor flag when the editor
 * process beside the library is missing or fails. It also checks that the "main" entry yields a
 * separate but byte-equal record and that instances keep separate parameter state. Last come the
 * dispatcher's answers for names, versions, category and canDo queries. Each test gets its
 * instance from the fixture's helpers.
 */
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/vst2/Vst2LibraryFixture.h"

namespace qt::host {
namespace {

using namespace vst2;

// The buffer starts zeroed and is read only when the dispatcher answers 1. Any other answer, as
// for an index past the last program, gives "(none)" rather than an empty name.
std::string ProgramName(Vst2Instance& instance, int index) {
  char name[kProgramNameSize] = {};
  return instance.Dispatch(kOpGetProgramNameIndexed, index, 0, name) == 1 ? name : "(none)";
}

TEST_F(Vst2LibraryTest, RecordCarriesTheIdentityCountsAndFlags) {
  auto instance = NewInstance();
  const PluginRecord& record = instance->Record();
  EXPECT_EQ(record.magic, 0x56737450);  // 'VstP'
  EXPECT_EQ(record.numPrograms, 1);
  EXPECT_EQ(record.numParams, 12);
  EXPECT_EQ(record.numInputs, 2);
  EXPECT_EQ(record.numOutputs, 2);
  // Editor, mono, replacing, program chunks, double replacing; not an instrument.
  EXPECT_EQ(record.flags, 0x1039);
  EXPECT_EQ(record.initialDelay, 0);
  EXPECT_EQ(record.ioRatio, 1.0f);
  EXPECT_EQ(record.uniqueId, 0x4465446F);  // 'DeDo'
  EXPECT_EQ(record.version, 10001);
  EXPECT_NE(record.object, nullptr);
  // Each callback is cast to a plain pointer so that function pointers of different types fit one
  // list, and every one of them must be set.
  for (const void* entry : {reinterpret_cast<const void*>(record.dispatcher), reinterpret_cast<const void*>(record.process),
                            reinterpret_cast<const void*>(record.processReplacing),
                            reinterpret_cast<const void*>(record.processDoubleReplacing),
                            reinterpret_cast<const void*>(record.setParameter),
                            reinterpret_cast<const void*>(record.getParameter)}) {
    EXPECT_NE(entry, nullptr);
  }
  // One program, "Empty", holding the state of the fresh instance.
  EXPECT_EQ(ProgramName(*instance, 0), "Empty");
  // The record has a single program, so index 1 is out of range and must not be answered with 1.
  EXPECT_EQ(ProgramName(*instance, 1), "(none)");
  EXPECT_EQ(instance->Dispatch(kOpGetProgram), 0);
}

// Where the editor process beside the library is missing or does not start, the record says there
// is no editor, so that hosts show their own controls rather than an empty window.
TEST_F(Vst2LibraryTest, WithoutARunnableEditorProcessBesideItTheLibraryHasNoEditor) {
  namespace fs = std::filesystem;
  // An empty string means no editor file is written at all. The script starts but exits with
  // status 1, so the editor process is present and fails.
  for (const char* editor : {"", "#!/bin/sh\nexit 1\n"}) {
    SCOPED_TRACE(*editor == '\0' ? "no editor process" : "an editor process that fails");
    // The process id keeps concurrent test processes apart, and the folder is removed first in
    // case an earlier run stopped before cleaning up.
    const fs::path folder = fs::temp_directory_path() / ("qt-vst2-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / "QuorvaTrelix-vst2.so";
    // The library is copied alone, so the only editor beside it is the one this case writes, or
    // none.
    fs::copy_file(QT_VST2_LIBRARY, copy);
    if (*editor != '\0') {
      std::ofstream(folder / "qtrelix-editor") << editor;
      // Without execute permission the script could not be started.
      fs::permissions(folder / "qtrelix-editor", fs::perms::owner_all);
    }
    {
      Vst2Library library;
      ASSERT_TRUE(library.Load(copy.string())) << library.Error();
      std::string error;
      auto instance = Vst2Instance::Create(library, &error);
      ASSERT_NE(instance, nullptr) << error;
      instance->Open();
      // This is the normal record's flags with only the editor bit cleared.
      EXPECT_EQ(instance->Record().flags, 0x1039 & ~kFlagHasEditor);
      // With no editor, even an open with a window id is refused with 0.
      EXPECT_EQ(instance->Dispatch(kOpEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{0x7fffff})), 0);
    }
    fs::remove_all(folder);
  }
}

TEST_F(Vst2LibraryTest, MainGivesAnEqualRecordOfItsOwn) {
  auto fromEntry = NewInstance();
  auto fromMain = NewInstance("main");
  ASSERT_NE(fromMain, nullptr);
  PluginRecord a = fromEntry->Record();
  PluginRecord b = fromMain->Record();
  EXPECT_NE(a.object, b.object);
  // Each instance has its own object and user pointers, so both are cleared before the rest of the
  // record is compared byte for byte.
  a.object = b.object = nullptr;
  a.user = b.user = nullptr;
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(Vst2LibraryTest, EachCallMakesAnIndependentInstance) {
  auto first = NewOpenInstance();
  auto second = NewOpenInstance();
  ASSERT_NE(&first->Record(), &second->Record());
  first->SetParameter(kInput, 0.8f);
  EXPECT_FLOAT_EQ(first->GetParameter(kInput), 0.8f);
  EXPECT_FLOAT_EQ(second->GetParameter(kInput), 0.5f);  // 0 dB in -15..15
}

TEST_F(Vst2LibraryTest, DescribesItselfToTheHost) {
  auto instance = NewOpenInstance();
  char text[kVendorTextSize] = {};
  ASSERT_EQ(instance->Dispatch(kOpGetEffectName, 0, 0, text), 1);
  EXPECT_STREQ(text, "QuorvaTrelix");
  ASSERT_EQ(instance->Dispatch(kOpGetVendorString, 0, 0, text), 1);
  EXPECT_STREQ(text, "Quorva");
  ASSERT_EQ(instance->Dispatch(kOpGetProductString, 0, 0, text), 1);
  EXPECT_STREQ(text, "QuorvaTrelix");
  EXPECT_EQ(instance->Dispatch(kOpGetVendorVersion), 10001);
  EXPECT_EQ(instance->Dispatch(kOpGetPlugCategory), 1);  // an effect
  EXPECT_EQ(instance->Dispatch(kOpGetVstVersion), 2400);
  EXPECT_EQ(instance->Dispatch(kOpGetTailSize), 0);

  struct Case {
    const char* asked;
    std::intptr_t answer;
  };
  // The list covers all three answers: 1 for yes, -1 for no and 0 for an unknown query.
  for (const Case& c : {Case{"plugAsChannelInsert", 1}, Case{"2in2out", 1}, Case{"1in1out", 1}, Case{"bypass", 1},
                        Case{"receiveVstMidiEvent", -1}, Case{"sendVstEvents", -1}, Case{"somethingNew", 0}}) {
    EXPECT_EQ(instance->Dispatch(kOpCanDo, 0, 0, const_cast<char*>(c.asked)), c.answer) << c.asked;
  }
  EXPECT_EQ(instance->Dispatch(kOpCanDo), 0);  // no text at all
}

}  // namespace
}  // namespace qt::host
