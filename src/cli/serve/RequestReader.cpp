#include "cli/serve/RequestReader.h"

namespace rook::serve {

std::optional<Request> RequestReader::Next() {
    // The bytes already read go only when the requests they held are all out, so a burst of
    // small frames is not copied once per frame.
    if (FrameReader::RemainingBytes(buffer_) < 4) {
        buffer_.DropRead();
        return std::nullopt;
    }
    const int64_t start = buffer_.Position();
    const int32_t length = buffer_.ReadInt32();
    if (length < 6 || length > maxFrameLength_)
        throw FrameError("request frame length " + std::to_string(length) + " is out of range");
    if (FrameReader::RemainingBytes(buffer_) < length) {
        buffer_.SetPosition(start);
        buffer_.DropRead();
        return std::nullopt;
    }
    Request r;
    r.reqId = buffer_.ReadInt32();
    const uint16_t nameLength = buffer_.ReadUShort();
    if (nameLength > length - 6) throw FrameError("request name of " + std::to_string(nameLength) +
                                                  " bytes does not fit its frame of " + std::to_string(length));
    r.name = buffer_.ReadBytes(nameLength);
    r.payload = buffer_.ReadBytes(length - 6 - nameLength);
    return r;
}

}  // namespace rook::serve
