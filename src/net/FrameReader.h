#pragma once
// The incoming side of the game-server framing. A frame is an int32 length L + 1, a
// compression flag (1: the body is gzip) and the body: an int32 packet id, then sub-messages
// back to back, each an int32 length, an int32 request id, a uint16-counted UTF-8 name and
// the data. All numbers are big-endian.
//
// Frames are cut and unpacked where they lie: complete frames straight from the bytes of a
// read, and only a frame that a read leaves unfinished is kept in the connection's receive
// buffer, which then takes just the bytes that finish it. A gzip body is inflated into the
// connection's scratch buffer. Each message gets its own copy of its data, except the last
// message of a large frame, which takes the frame's storage as it is (its data moved to the
// front), so a large frame is held once, not twice. A frame longer than the limit, or a gzip
// body that inflates beyond it, counts as malformed, which bounds the memory a connection
// holds by the largest frame allowed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/ByteBuffer.h"
#include "net/Message.h"

namespace rook {

// Malformed input: the connection that delivered it cannot go on.
class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FrameReader {
public:
    // Takes each message as it is cut, in stream order.
    using Sink = std::function<void(Message&& message)>;

    // 16 MiB: well above the largest frames a game server sends.
    static constexpr int32_t kDefaultMaxFrameLength = 16 * 1024 * 1024;
    // From this size on, the last message of a frame takes the frame's storage.
    static constexpr std::size_t kHandOverBytes = 64 * 1024;
    // A buffer that grew beyond this for one frame gives its storage back afterwards.
    static constexpr std::size_t kKeepBytes = 1024 * 1024;

    explicit FrameReader(Sink sink, int32_t maxFrameLength = kDefaultMaxFrameLength);

    // Unpacks every frame that `bytes` completes, in stream order, and keeps the start of an
    // unfinished one in `receiveBuffer` (position 0); `ms` is scratch for gzip bodies and is
    // empty afterwards. Malformed input raises FrameError (or ByteBufferError); the messages
    // of the frames before it have reached the sink by then.
    void OnReceive(ByteBuffer& receiveBuffer, ByteBuffer& ms, std::string_view bytes) const;
    static int64_t RemainingBytes(const ByteBuffer& buffer) { return buffer.Length() - buffer.Position(); }

    int32_t maxFrameLength() const { return maxFrameLength_; }
    // Gunzips `body` into `out` (replacing what it held, reusing its storage), refusing
    // output beyond `limit` bytes and any damaged stream.
    static void Inflate(std::string_view body, int64_t limit, std::string& out);

private:
    // The frame's length field at `p` (4 bytes) checked against the limit; answers the
    // bytes of the whole frame, the field included.
    std::size_t FrameBytes(const char* p) const;
    // One frame after its length field: the flag, then the body. `owner` is the storage the
    // frame ends with, when that may go to its last message; else null.
    void OnReceivedMessage(std::string_view frame, ByteBuffer& ms, std::string* owner) const;
    void Unpack(std::string_view body, std::string* owner) const;

    Sink sink_;
    int32_t maxFrameLength_;
};

}  // namespace rook
