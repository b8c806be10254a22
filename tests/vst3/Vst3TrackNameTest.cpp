// The host's channel name reaches the editor as UTF-8, whatever UTF-16 the host hands over. In
// process: the effect built on the VST 3 wrapper, as the bundle holds it.
#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"

namespace qt {
namespace {

using namespace Steinberg;

// A host's attribute list holding one channel name, or none.
class ChannelNameList final : public Vst::IAttributeList {
 public:
  // The list only points at the name, so the string must outlive the list; a null pointer makes a
  // list that holds no name.
  explicit ChannelNameList(const std::u16string* name) : mName(name) {}

  // Answers only the channel-name key. It copies at most room - 1 UTF-16 units and always ends
  // them with 0. With sizeInBytes 10, room is 5, so four units are copied plus the terminator;
  // room 0 is refused, since room - 1 would wrap around.
  tresult PLUGIN_API getString(AttrID id, Vst::TChar* string, uint32 sizeInBytes) override {
    if (mName == nullptr || std::strcmp(id, Vst::ChannelContext::kChannelNameKey) != 0) return kResultFalse;
    const std::size_t room = sizeInBytes / sizeof(Vst::TChar);
    if (room == 0) return kResultFalse;
    const std::size_t length = std::min(mName->size(), room - 1);
    std::copy_n(mName->data(), length, string);
    string[length] = 0;
    return kResultTrue;
  }
  tresult PLUGIN_API setInt(AttrID, int64) override { return kNotImplemented; }
  tresult PLUGIN_API getInt(AttrID, int64&) override { return kResultFalse; }
  tresult PLUGIN_API setFloat(AttrID, double) override { return kNotImplemented; }
  tresult PLUGIN_API getFloat(AttrID, double&) override { return kResultFalse; }
  tresult PLUGIN_API setString(AttrID, const Vst::TChar*) override { return kNotImplemented; }
  tresult PLUGIN_API setBinary(AttrID, const void*, uint32) override { return kNotImplemented; }
  tresult PLUGIN_API getBinary(AttrID, const void*&, uint32&) override { return kResultFalse; }
  // The list offers no further interfaces. addRef and release always return 1 and free nothing,
  // because each list lives on the test's stack.
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }

 private:
  const std::u16string* mName;
};

TEST(Vst3TrackNameTest, TheChannelNameReachesTheEditorAsUtf8) {
  QuorvaTrelix* effect = CreatePluginInstance(InstanceInfo{});
  // The effect is driven through its IInfoListener base, the path a host takes.
  Vst::ChannelContext::IInfoListener* listener = effect;
  EXPECT_EQ(effect->HostTrackName(), "");

  // This name is longer than any buffer the expected result allows: the case below expects it cut
  // to 254 bytes.
  const std::u16string longName(300, u'a');
  const struct {
    std::u16string name;
    std::string expected;
  } cases[] = {
      {u"Vocals", "Vocals"},
      {u"Gr\u00fc\u00dfe \U0001F3A4", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xA4"},
      {std::u16string{char16_t(0xD800), u'x', char16_t(0xDC00)}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},  // lone halves
      {longName, std::string(254, 'a')},                                                         // cut, terminated
      {u"", ""},
  };
  for (const auto& c : cases) {
    const ChannelNameList list(&c.name);
    // setChannelContextInfos takes a non-const pointer, but getString only reads the list, so
    // casting away const is harmless here.
    EXPECT_EQ(listener->setChannelContextInfos(const_cast<ChannelNameList*>(&list)), kResultOk);
    EXPECT_EQ(effect->HostTrackName(), c.expected) << c.expected;
  }

  // A list without a name keeps the last one; no list is refused.
  const std::u16string drums = u"Drums";
  ChannelNameList named(&drums), unnamed(nullptr);
  // Setting "Drums" first makes it visible whether the following nameless list leaves the name
  // alone.
  listener->setChannelContextInfos(&named);
  EXPECT_EQ(listener->setChannelContextInfos(&unnamed), kResultOk);
  EXPECT_EQ(effect->HostTrackName(), "Drums");
  EXPECT_EQ(listener->setChannelContextInfos(nullptr), kInvalidArgument);
  effect->release();
}

}  // namespace
}  // namespace qt
