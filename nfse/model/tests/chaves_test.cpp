#include <gtest/gtest.h>

#include "nfse/chaves.h"

using namespace nfse;

TEST(Chaves, DocumentKeyAndLongId) {
  TDateTime d = fiscal::EncodeDate(2024, 3, 15);
  EXPECT_EQ("3524031234567800029956002000000234000045678",
            MontarChaveDocumento(35, d, "12345678000299", 2, 234, 45678, 56));
  EXPECT_EQ("3524031234567800029956000000000000042", MontarIdNFSeLongo(35, d, "12345678000299", 56, 42));
  // A number wider than its field keeps its leftmost digits.
  EXPECT_EQ("3524031234567800029956123000000234000045678",
            MontarChaveDocumento(35, d, "12345678000299", 12345, 234, 45678, 56));
  EXPECT_EQ("123", PreencherZeros(12345, 3));
  EXPECT_EQ("007", PreencherZeros(7, 3));
}

TEST(Chaves, ExtrairTagXml) {
  const std::string xml = "<a><b>x</b><c/></a>";
  EXPECT_EQ("x", ExtrairTagXml(xml, "b", false, false));
  EXPECT_EQ("<b>x</b>", ExtrairTagXml(xml, "b", true, false));
  EXPECT_EQ("", ExtrairTagXml(xml, "z", false, true));

  const std::string ns = "<ns2:Resp><ns2:Msg>ok</ns2:Msg></ns2:Resp>";
  EXPECT_EQ("ok", ExtrairTagXml(ns, "Msg", false, true));
  EXPECT_EQ("<ns2:Msg>ok</ns2:Msg>", ExtrairTagXml(ns, "Msg", true, true));
  EXPECT_EQ("", ExtrairTagXml(ns, "Msg", false, false));
  // With a prefix, a longer name beginning the same is skipped.
  EXPECT_EQ("ok", ExtrairTagXml("<p:MsgX>no</p:MsgX><p:Msg a=\"1\">ok</p:Msg>", "Msg", false, true));
}
