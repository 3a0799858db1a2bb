#pragma once
// One message received from the game server: made on the I/O thread, consumed on the main
// thread by the network manager.

#include <cstdint>
#include <string>

namespace rook {

struct Message {
    int32_t PacketId = 0;  // shared by every message of one frame
    std::string MsgName;
    int32_t ReqId = 0;
    std::string Data;  // opaque body bytes

    bool operator==(const Message&) const = default;
};

}  // namespace rook
