#include <gtest/gtest.h>

#include "pk/digest.h"

namespace {

std::string hex(const std::string& raw) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (unsigned char c : raw) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

TEST(Digest, KnownVectorsInOneCallOrPieceByPiece) {
  using pk::digest::Algorithm;
  const std::pair<Algorithm, const char*> cases[] = {
      {Algorithm::MD5, "900150983cd24fb0d6963f7d28e17f72"},
      {Algorithm::SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {Algorithm::SHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {Algorithm::SHA512,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
       "454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const auto& [algorithm, expected] : cases) {
    EXPECT_EQ(hex(pk::digest::compute(algorithm, "abc")), expected);
    pk::digest::Digest d(algorithm);
    d.update("a");
    d.update("", 0);
    d.update("bc");
    EXPECT_EQ(hex(d.finish()), expected);
  }
}

}  // namespace
