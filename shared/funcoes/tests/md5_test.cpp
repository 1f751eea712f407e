#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shared/MD5.h"

using namespace MD5;

TEST(MD5, KnownDigestsInUpperCase) {
  EXPECT_EQ(MD5Print(MD5String("")), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(MD5Print(MD5String("abc")), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(MD5DigestToStr(MD5String("message digest")), "F96B697D7CB7938D525A2F31AAF161D0");
  TMD5Digest d = MD5String("abc");
  EXPECT_EQ(d.A, 0x98500190u);  // byte 0 of the digest is the low byte of A
  EXPECT_TRUE(MD5DigestCompare(d, MD5Buffer("abc", 3)));
  EXPECT_FALSE(MD5DigestCompare(d, MD5String("abd")));
}

TEST(MD5, StreamsAndFilesDigestTheWholeContent) {
  std::string content(10000, 'x');  // several 4 KB blocks
  content += "tail";
  std::istringstream in(content);
  in.seekg(5000);
  EXPECT_TRUE(MD5DigestCompare(MD5Stream(in), MD5String(content)));
  EXPECT_EQ(in.tellg(), 5000);  // position restored

  auto file = std::filesystem::temp_directory_path() / ("pk_md5_test_" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary) << content;
  EXPECT_TRUE(MD5DigestCompare(MD5File(file.string()), MD5String(content)));
  std::filesystem::remove(file);
  EXPECT_THROW(MD5File(file.string()), std::system_error);
}
