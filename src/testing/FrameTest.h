#pragma once
// For tests: builds the bytes a game server sends.

#include <cstdint>
#include <string>
#include <vector>

#include "net/Message.h"
#include "util/Util/Util.h"

namespace rook::test {

inline std::string Be32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}

inline std::string SubMessage(int32_t reqId, const std::string& name, const std::string& data) {
    auto n = static_cast<uint16_t>(name.size());
    return Be32(static_cast<int32_t>(6 + name.size() + data.size())) + Be32(reqId) +
           std::string{static_cast<char>(n >> 8), static_cast<char>(n)} + name + data;
}

// A whole frame: length, flag, body (gzipped when flag is 1).
inline std::string Frame(int32_t packetId, const std::vector<Message>& messages, uint8_t flag = 0) {
    std::string body = Be32(packetId);
    for (const Message& m : messages) body += SubMessage(m.ReqId, m.MsgName, m.Data);
    if (flag == 1) body = Util::Zip(body);
    return Be32(static_cast<int32_t>(1 + body.size())) + static_cast<char>(flag) + body;
}

// A frame around a body given as is.
inline std::string RawFrame(uint8_t flag, const std::string& body) {
    return Be32(static_cast<int32_t>(1 + body.size())) + static_cast<char>(flag) + body;
}

}  // namespace rook::test
