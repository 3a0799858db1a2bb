#pragma once
// The game server's side of the framing: cuts the client's stream into request frames, each
// an int32 length 6 + N + M, an int32 request id, a uint16-counted UTF-8 name (N bytes) and
// the payload (M bytes), all big-endian.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/ByteBuffer.h"
#include "net/FrameReader.h"

namespace rook::serve {

struct Request {
    int32_t reqId = 0;
    std::string name;
    std::string payload;
};

class RequestReader {
public:
    explicit RequestReader(int32_t maxFrameLength = FrameReader::kDefaultMaxFrameLength)
        : maxFrameLength_(maxFrameLength) {}

    void Append(std::string_view bytes) { buffer_.Append(bytes); }
    // The next complete request, or null until more bytes arrive. A frame that cannot be a
    // request (a length below 6 or above the limit, a name longer than the frame) raises
    // FrameError: the connection cannot go on.
    std::optional<Request> Next();

private:
    ByteBuffer buffer_;
    int32_t maxFrameLength_;
};

}  // namespace rook::serve
