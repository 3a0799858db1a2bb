#include "cli/serve/ServerFrameWriter.h"

#include "net/ByteBuffer.h"
#include "net/FrameWriter.h"
#include "util/Util/Util.h"

namespace rook::serve {

std::string ServerFrameWriter::Write(int32_t packetId, const std::vector<Message>& messages, bool gzip) {
    ByteBuffer body;
    body.WriteInt(packetId);
    ByteBuffer sub;
    // A message inside the body has the layout of a client's frame.
    for (const Message& m : messages) {
        FrameWriter::Write(sub, m.Data, m.MsgName, m.ReqId);
        body.WriteRawBytes(sub.ToBytes());
    }
    std::string bytes = gzip ? Util::Zip(body.ToBytes()) : body.ToBytes();
    ByteBuffer frame;
    frame.WriteInt(static_cast<int32_t>(1 + bytes.size()));
    frame.WriteByte(gzip ? 1 : 0);
    frame.WriteRawBytes(bytes);
    return frame.ToBytes();
}

}  // namespace rook::serve
