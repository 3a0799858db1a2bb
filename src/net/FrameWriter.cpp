/*
 * Builds one outgoing frame in a caller's buffer that is reused from send to send, testing both
 * size limits before the first byte is written.
 */
#include "net/FrameWriter.h"

#include <limits>
#include <string>

namespace rook {

void FrameWriter::Write(ByteBuffer& writer, std::string_view message, std::string_view msgName, int32_t reqId) {
    writer.Clear();
    if (msgName.size() > std::numeric_limits<uint16_t>::max()) {
        throw ByteBufferError("message name of " + std::to_string(msgName.size()) +
                              " bytes is longer than its 16-bit length allows (65535)");
    }
    // The 6 is the request id (4) plus the name's count (2); the length field does not count
    // itself. Name "a" without payload gives 7, an 11-byte frame.
    uint64_t length = 6 + uint64_t{msgName.size()} + message.size();
    if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        throw ByteBufferError("frame of " + std::to_string(length) + " bytes is longer than its 32-bit length allows");
    }
    writer.WriteInt(static_cast<int32_t>(length));
    writer.WriteInt(reqId);
    writer.WriteString(msgName);
    writer.WriteRawBytes(message);
    writer.Flush();
}

}  // namespace rook
