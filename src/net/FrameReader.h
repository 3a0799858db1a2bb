#pragma once
// The incoming side of the game-server framing. A frame is an int32 length L + 1, a
// compression flag (1: the body is gzip) and the body: an int32 packet id, then sub-messages
// back to back, each an int32 length, an int32 request id, a uint16-counted UTF-8 name and
// the data. All numbers are big-endian.
//
// Reassembly appends each read to the connection's receive buffer and cuts every complete
// frame out of it; the buffer is compacted only after a frame was taken, so a large frame
// arriving over many reads is not copied again on every read. A frame longer than the limit,
// or a gzip body that inflates beyond it, counts as malformed, which bounds the memory a
// connection holds by the largest frame allowed.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "net/ByteBuffer.h"

namespace rook {

// Malformed input: the connection that delivered it cannot go on.
class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FrameReader {
public:
    using Sink = std::function<void(int32_t packetId, std::string msgName, int32_t reqId, std::string data)>;

    // 16 MiB: well above the largest frames a game server sends.
    static constexpr int32_t kDefaultMaxFrameLength = 16 * 1024 * 1024;

    explicit FrameReader(Sink sink, int32_t maxFrameLength = kDefaultMaxFrameLength);

    // Appends `bytes` to `receiveBuffer` and unpacks every complete frame through `ms`, in
    // stream order. Malformed input raises FrameError (or ByteBufferError); the messages of
    // the frames before it have reached the sink by then.
    void OnReceive(ByteBuffer& receiveBuffer, ByteBuffer& ms, std::string_view bytes) const;
    // Unpacks the one frame held by `ms` (positioned at its compression flag).
    void OnReceivedMessage(ByteBuffer& ms) const;
    static int64_t RemainingBytes(const ByteBuffer& buffer) { return buffer.Length() - buffer.Position(); }

    int32_t maxFrameLength() const { return maxFrameLength_; }
    // Gunzips `body`, refusing output beyond `limit` bytes and any damaged stream.
    static std::string Inflate(std::string_view body, int64_t limit);

private:
    void Unpack(std::string_view body) const;

    Sink sink_;
    int32_t maxFrameLength_;
};

}  // namespace rook
