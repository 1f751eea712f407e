#pragma once
// The framed message protocol: a 16-byte little-endian header (command, length, check sum,
// answer-needed flag, 3 reserved bytes) before each message's data.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx {

constexpr int kDefaultDataPort = 35000;
constexpr std::int32_t kCmdHandshake = -1;
constexpr std::int32_t kCmdPing = -2;
constexpr std::int32_t kCmdAnswer = -3;
constexpr int kErrorTimeout = 10099;
constexpr int kErrorThread = 10666;
constexpr std::size_t kHeaderSize = 16;
// Frames longer than this close the connection unless the component is set otherwise.
constexpr std::int32_t kDefaultMaxFrameLength = 16 * 1024 * 1024;
// Connections a server serves at once unless it is set otherwise: each has a thread of its own, and
// a peer opening connections without end must not take every thread the program may have.
constexpr int kDefaultMaxConnections = 256;

// The network components raise this; the text is the English message.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct THeader {
    std::int32_t Command = 0;
    std::int32_t Len = 0;
    std::int32_t CheckSum = 0;
    bool NeedAnswer = false;
};

// (Command + Len) * 20 / 7 in wrapping 32-bit arithmetic, quotient truncated toward zero.
std::int32_t frameCheckSum(std::int32_t command, std::int32_t len);

// Header and data as one block. Throws Error when the data does not fit a signed 32-bit length.
std::string encodeFrame(std::int32_t command, std::string_view data, bool needAnswer);
void encodeHeader(char out[kHeaderSize], const THeader& header);
THeader decodeHeader(const char in[kHeaderSize]);

struct Frame {
    std::int32_t command = 0;
    bool needAnswer = false;
    std::string data;
};

// Cuts frames out of a byte stream that arrives in pieces of any size.
class FrameReader {
public:
    enum class Status { NeedMore, Ready, BadCheckSum, BadLength };

    explicit FrameReader(std::int32_t maxLength = kDefaultMaxFrameLength) : maxLength_(maxLength) {}
    void append(const char* bytes, std::size_t count);
    // Takes the next complete frame into out. After BadCheckSum or BadLength the stream is unusable.
    Status next(Frame& out);
    bool dataPending() const { return pending_; }
    std::size_t buffered() const { return buffer_.size() - start_; }

private:
    std::int32_t maxLength_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool pending_ = false;
    THeader header_;
};

}  // namespace vx
