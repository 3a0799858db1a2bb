#pragma once
// The frames the game server sends: an int32 length 1 + L, a compression flag (1: the body
// is gzip) and the body: an int32 packet id, then each message as int32 length 6 + N + D,
// int32 request id, uint16-counted name and data. All numbers big-endian.

#include <cstdint>
#include <string>
#include <vector>

#include "net/Message.h"

namespace rook::serve {

class ServerFrameWriter {
public:
    // Uses each message's MsgName, ReqId and Data; the frame's packet id is `packetId`.
    static std::string Write(int32_t packetId, const std::vector<Message>& messages, bool gzip);
};

}  // namespace rook::serve
