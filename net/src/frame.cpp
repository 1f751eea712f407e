#include "vx/frame.h"

#include <cstring>
#include <limits>

namespace vx {

namespace {
void putLe32(char* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<char>(u & 0xFF);
    p[1] = static_cast<char>((u >> 8) & 0xFF);
    p[2] = static_cast<char>((u >> 16) & 0xFF);
    p[3] = static_cast<char>((u >> 24) & 0xFF);
}
std::int32_t getLe32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const std::uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
    return static_cast<std::int32_t>(u);
}
}  // namespace

std::int32_t frameCheckSum(std::int32_t command, std::int32_t len) {
    const std::uint32_t product = (static_cast<std::uint32_t>(command) + static_cast<std::uint32_t>(len)) * 20u;
    return static_cast<std::int32_t>(product) / 7;
}

void encodeHeader(char out[kHeaderSize], const THeader& h) {
    putLe32(out, h.Command);
    putLe32(out + 4, h.Len);
    putLe32(out + 8, h.CheckSum);
    out[12] = h.NeedAnswer ? 1 : 0;
    out[13] = out[14] = out[15] = 0;
}

THeader decodeHeader(const char in[kHeaderSize]) {
    THeader h;
    h.Command = getLe32(in);
    h.Len = getLe32(in + 4);
    h.CheckSum = getLe32(in + 8);
    h.NeedAnswer = in[12] == 1;
    return h;
}

std::string encodeFrame(std::int32_t command, std::string_view data, bool needAnswer) {
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Error("The data is too long to be sent.");
    THeader h;
    h.Command = command;
    h.Len = static_cast<std::int32_t>(data.size());
    h.CheckSum = frameCheckSum(h.Command, h.Len);
    h.NeedAnswer = needAnswer;
    std::string block(kHeaderSize + data.size(), '\0');
    encodeHeader(block.data(), h);
    if (!data.empty()) std::memcpy(block.data() + kHeaderSize, data.data(), data.size());
    return block;
}

void FrameReader::append(const char* bytes, std::size_t count) {
    // Drop what was consumed before growing, so a long stream does not keep old bytes around.
    if (start_ > 0 && (start_ == buffer_.size() || start_ > 65536)) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes, count);
}

FrameReader::Status FrameReader::next(Frame& out) {
    if (!pending_) {
        if (buffered() < kHeaderSize) return Status::NeedMore;
        header_ = decodeHeader(buffer_.data() + start_);
        start_ += kHeaderSize;
        if (frameCheckSum(header_.Command, header_.Len) != header_.CheckSum) return Status::BadCheckSum;
        if (header_.Len < 0 || header_.Len > maxLength_) return Status::BadLength;
        pending_ = true;
    }
    if (buffered() < static_cast<std::size_t>(header_.Len)) return Status::NeedMore;
    out.command = header_.Command;
    out.needAnswer = header_.NeedAnswer;
    out.data.assign(buffer_, start_, static_cast<std::size_t>(header_.Len));
    start_ += static_cast<std::size_t>(header_.Len);
    pending_ = false;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Status::Ready;
}

}  // namespace vx
