#include <gtest/gtest.h>

#include "pk/codepage.h"

using namespace pk::codepage;

TEST(Codepage, BothWays) {
  struct Case { std::string cp; std::string utf8; };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xE7\xE3o", "ção"},
      {"\x80", "€"},
      {"\x93x\x94", "“x”"},
      {"\x81", "\xC2\x81"},  // unassigned byte kept as its C1 control
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252ToUtf8(c.cp), c.utf8);
    bool lossless = false;
    EXPECT_EQ(utf8ToCp1252(c.utf8, &lossless), c.cp);
    EXPECT_TRUE(lossless);
  }
}

TEST(Codepage, CharacterWithoutByteIsReported) {
  bool lossless = true;
  EXPECT_EQ(utf8ToCp1252("a→b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  EXPECT_FALSE(isValidUtf8("\xC3("));
  EXPECT_EQ(toUtf8("Jo\xE3o"), "João");
  EXPECT_EQ(toUtf8("João"), "João");
}

// Long ASCII runs are copied as they stand, whatever the place of the characters around them (the
// runs are read eight bytes at a time).
TEST(Codepage, AsciiRunsAroundOtherCharactersAtEveryOffset) {
  for (size_t antes = 0; antes < 20; ++antes)
    for (size_t depois = 0; depois < 20; depois += 3) {
      const std::string a(antes, 'a'), b(depois, 'b');
      const std::string utf8 = a + "ção€" + b + "\x7F" + a, cp = a + "\xE7\xE3o\x80" + b + "\x7F" + a;
      EXPECT_EQ(cp1252ToUtf8(cp), utf8) << antes << " " << depois;
      bool lossless = false;
      EXPECT_EQ(utf8ToCp1252(utf8, &lossless), cp) << antes << " " << depois;
      EXPECT_TRUE(lossless);
      EXPECT_TRUE(isValidUtf8(utf8));
      EXPECT_FALSE(isValidUtf8(a + "\xC3(" + b)) << antes;
      EXPECT_FALSE(isValidUtf8(a + b + "\xE2\x82")) << antes;  // cut at the end
      EXPECT_EQ(utf8ToCp1252(a + "\xFF" + b), a + "\xFF" + b);  // a byte that is no UTF-8 is kept
    }
}
