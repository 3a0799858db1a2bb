#pragma once
// The outgoing side of the game-server framing: an int32 length 6 + N + M, the int32
// request id, the uint16-counted UTF-8 name (N bytes) and the payload (M bytes), big-endian.

#include <cstdint>
#include <string_view>

#include "net/ByteBuffer.h"

namespace rook {

class FrameWriter {
public:
    // Empties `writer` and writes one frame into it. A name longer than 65535 bytes, or a
    // frame longer than an int32 can count, raises ByteBufferError and leaves `writer` empty.
    static void Write(ByteBuffer& writer, std::string_view message, std::string_view msgName, int32_t reqId);
};

}  // namespace rook
