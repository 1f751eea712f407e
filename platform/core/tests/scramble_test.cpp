#include <gtest/gtest.h>

#include "pk/password.h"
#include "pk/scramble.h"

using namespace pk::scramble;

TEST(Scramble, ShiftRoundTripsAndWraps) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  const std::string s = shift(all);
  ASSERT_EQ(s.size(), all.size());
  EXPECT_EQ(static_cast<unsigned char>(s[0]), kOffset);
  EXPECT_EQ(static_cast<unsigned char>(s[255]), static_cast<unsigned char>(255 + kOffset));
  EXPECT_EQ(unshift(s), all);
  EXPECT_EQ(shift(""), "");
}

TEST(Scramble, PasswordRoundTripsEveryLength) {
  for (std::size_t n : {0u, 1u, 8u, 99u, 100u, 101u, 255u}) {
    std::string plain;
    for (std::size_t i = 0; i < n; ++i) plain.push_back(static_cast<char>((i * 37 + 1) & 0xFF));
    const std::string hex = encryptPass(plain);
    if (n < 100) {
      EXPECT_EQ(hex.size(), 204u) << n;
    }
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(decryptPass(hex), plain) << n;
  }
  EXPECT_THROW(encryptPass(std::string(256, 'x')), std::length_error);
}

TEST(Scramble, PasswordLayout) {
  // 99 bytes: length byte, two filler bytes in 1..254, then the password; offset subtracted.
  const std::string plain(99, 'a');
  const std::string hex = encryptPass(plain);
  auto byteAt = [&](std::size_t i) {
    return static_cast<unsigned char>(std::stoi(hex.substr(i * 2, 2), nullptr, 16) + kOffset);
  };
  EXPECT_EQ(byteAt(0), 99);
  for (std::size_t i : {1u, 2u}) EXPECT_TRUE(byteAt(i) >= 1 && byteAt(i) <= 254);
  EXPECT_EQ(byteAt(3), 'a');
  EXPECT_NE(encryptPass("segredo"), encryptPass("segredo"));  // random filler
}

TEST(Scramble, UnreadablePasswords) {
  EXPECT_EQ(decryptPass(""), std::string());
  EXPECT_EQ(decryptPass(encryptPass("")), std::string());
  EXPECT_EQ(decryptPass("not hex at all"), std::nullopt);
  EXPECT_EQ(decryptPass("00"), std::nullopt);  // too short for its length byte
  std::string hex = encryptPass("abc");
  EXPECT_EQ(decryptPass(hex + "F"), "abc");  // a lone trailing digit is ignored
  hex[10] = 'g';
  EXPECT_EQ(decryptPass(hex), std::nullopt);
}

TEST(Password, HashAndVerify) {
  using namespace pk::password;
  const std::string h = hashPassword("s3nh@", 1000);
  EXPECT_TRUE(isHash(h));
  EXPECT_EQ(h.rfind("pbkdf2$1000$", 0), 0u);
  EXPECT_TRUE(verifyPassword("s3nh@", h));
  EXPECT_FALSE(verifyPassword("s3nh", h));
  EXPECT_NE(hashPassword("s3nh@", 1000), h);  // salted
  for (const char* bad : {"", "pbkdf2$", "pbkdf2$x$00$00", "pbkdf2$0$00$00", "pbkdf2$10$zz$00",
                          "ABCDEF0123"}) {
    EXPECT_FALSE(isHash(bad)) << bad;
    EXPECT_FALSE(verifyPassword("", bad)) << bad;
  }
}
