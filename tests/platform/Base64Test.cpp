#include "platform/framework/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qt {
namespace {

std::string Encode(const std::string& bytes) {
  return Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The block a text decodes into, at its full size of three quarters of the text.
std::string Decode(const std::string& text) {
  std::string block(Base64BlockSize(text.size()), '\0');
  Base64Decode(text, reinterpret_cast<std::uint8_t*>(block.data()), block.size());
  return block;
}

TEST(Base64Test, EncodesWithPaddingAndStatesTheSizeWithItsZero) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  for (const Case& c : {Case{"", ""}, Case{"a", "YQ=="}, Case{"ab", "YWI="}, Case{"abc", "YWJj"},
                        Case{std::string("\0\xff\xfe", 3), "AP/+"}, Case{"\xce\xb1\xce\xb2", "zrHOsg=="}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Encode(c.bytes), c.text);
    EXPECT_EQ(Base64ScriptSize(c.bytes.size()), c.text.size() + 1);
  }
}

TEST(Base64Test, DecodesUpToTheFirstCharacterOutsideTheAlphabet) {
  EXPECT_EQ(Decode("YWJj"), "abc");
  EXPECT_EQ(Decode("YWI="), std::string("ab\0", 3));  // the block is three bytes, the last stays zero
  EXPECT_EQ(Decode("YQ=="), std::string("a\0\0", 3));
  EXPECT_EQ(Decode(""), "");
  EXPECT_EQ(Decode("YW*j"), std::string("a\0\0", 3));  // stops at "*"; bits left over are dropped
  EXPECT_EQ(Decode("zrHOsg=="), std::string("\xce\xb1\xce\xb2\0\0", 6));

  // A block smaller than the text: decoding stops when it is full, nothing is written past it.
  std::vector<std::uint8_t> small(3, 0xAA);
  EXPECT_EQ(Base64Decode("YWJjZGVm", small.data(), 2), 2u);
  EXPECT_EQ(small, (std::vector<std::uint8_t>{'a', 'b', 0xAA}));
}

}  // namespace
}  // namespace qt
