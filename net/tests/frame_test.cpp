#include "vx/frame.h"

#include <gtest/gtest.h>

#include <random>

using namespace vx;

TEST(FrameTest, CheckSumWrapsAndTruncates) {
    struct Case { std::int32_t command, len, sum; };
    const Case cases[] = {
        {5, 3, 22},       // 160 / 7
        {-1, 6, 14},      // 100 / 7
        {0, 0, 0},
        {-3, 0, -8},      // -60 / 7 truncated toward zero
        {0x7FFFFFFF, 1, static_cast<std::int32_t>(0x80000000u * 20u) / 7},  // the sum wraps
        {100000000, 100000000, static_cast<std::int32_t>(200000000u * 20u) / 7},  // the product wraps
    };
    for (const auto& c : cases) EXPECT_EQ(frameCheckSum(c.command, c.len), c.sum) << c.command << "," << c.len;
}

TEST(FrameTest, EncodesLittleEndianHeader) {
    const std::string f = encodeFrame(0x01020304, "abc", true);
    ASSERT_EQ(f.size(), 19u);
    EXPECT_EQ(std::string(f, 0, 4), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(std::string(f, 4, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(f[12], 1);
    EXPECT_EQ(f.substr(16), "abc");
    const THeader h = decodeHeader(f.data());
    EXPECT_EQ(h.CheckSum, frameCheckSum(0x01020304, 3));
}

TEST(FrameTest, ReaderHandlesSplitMergedAndReservedBytes) {
    FrameReader r;
    Frame f;
    // one frame in three reads: 10 header bytes, 6 more, then the data
    std::string a = encodeFrame(7, "hello", false);
    a[13] = 'x'; a[14] = 'y'; a[15] = 'z';  // reserved bytes are never read
    r.append(a.data(), 10);
    EXPECT_EQ(r.next(f), FrameReader::Status::NeedMore);
    r.append(a.data() + 10, 6);
    EXPECT_EQ(r.next(f), FrameReader::Status::NeedMore);
    EXPECT_TRUE(r.dataPending());
    r.append(a.data() + 16, a.size() - 16);
    ASSERT_EQ(r.next(f), FrameReader::Status::Ready);
    EXPECT_EQ(f.command, 7);
    EXPECT_EQ(f.data, "hello");
    // two frames (one empty) in one read, in order
    const std::string two = encodeFrame(0, "", false) + encodeFrame(9, "xy", true);
    r.append(two.data(), two.size());
    ASSERT_EQ(r.next(f), FrameReader::Status::Ready);
    EXPECT_EQ(f.command, 0);
    EXPECT_TRUE(f.data.empty());
    ASSERT_EQ(r.next(f), FrameReader::Status::Ready);
    EXPECT_EQ(f.command, 9);
    EXPECT_TRUE(f.needAnswer);
    EXPECT_EQ(r.next(f), FrameReader::Status::NeedMore);
}

TEST(FrameTest, ReaderRejectsBadCheckSumAndLength) {
    Frame f;
    {
        std::string a = encodeFrame(5, "abc", false);
        a[8] = static_cast<char>(a[8] + 1);  // check sum off by one
        FrameReader r;
        r.append(a.data(), a.size());
        EXPECT_EQ(r.next(f), FrameReader::Status::BadCheckSum);
    }
    for (std::int32_t len : {-5, 1025}) {
        char h[kHeaderSize];
        encodeHeader(h, THeader{1, len, frameCheckSum(1, len), false});
        FrameReader r(1024);
        r.append(h, sizeof h);
        EXPECT_EQ(r.next(f), FrameReader::Status::BadLength) << len;
    }
}

TEST(FrameTest, RandomBytesNeverCrashTheReader) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 2000; ++round) {
        FrameReader r(4096);
        std::string bytes(rng() % 512, '\0');
        for (auto& c : bytes) c = static_cast<char>(rng());
        // sometimes start with a valid header so the data path is exercised too
        if (round % 3 == 0) bytes = encodeFrame(static_cast<std::int32_t>(rng() % 100), bytes.substr(0, rng() % 64), false) + bytes;
        std::size_t pos = 0;
        Frame f;
        bool dead = false;
        while (pos < bytes.size() && !dead) {
            const std::size_t chunk = std::min<std::size_t>(bytes.size() - pos, 1 + rng() % 40);
            r.append(bytes.data() + pos, chunk);
            pos += chunk;
            for (;;) {
                const auto st = r.next(f);
                if (st == FrameReader::Status::Ready) {
                    EXPECT_LE(f.data.size(), 4096u);
                    continue;
                }
                dead = st != FrameReader::Status::NeedMore;
                break;
            }
        }
    }
}
