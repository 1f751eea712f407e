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
