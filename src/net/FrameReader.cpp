#include "net/FrameReader.h"

#include <zlib.h>

#include <algorithm>

namespace rook {
namespace {

int32_t BigInt32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]});
}

uint16_t BigUInt16(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

}  // namespace

FrameReader::FrameReader(Sink sink, int32_t maxFrameLength)
    : sink_(std::move(sink)), maxFrameLength_(std::max<int32_t>(maxFrameLength, 1)) {}

void FrameReader::OnReceive(ByteBuffer& receiveBuffer, ByteBuffer& ms, std::string_view bytes) const {
    receiveBuffer.Append(bytes);
    receiveBuffer.SetPosition(0);
    int taken = 0;
    // A lone length (4 bytes) is not parsed; a frame needs at least its flag too.
    while (RemainingBytes(receiveBuffer) > 4) {
        int32_t length = receiveBuffer.ReadInt32();
        if (length < 0) throw FrameError("negative frame length " + std::to_string(length));
        if (length > maxFrameLength_) {
            throw FrameError("frame length " + std::to_string(length) + " exceeds the limit of " +
                             std::to_string(maxFrameLength_) + " bytes");
        }
        if (RemainingBytes(receiveBuffer) < length) {
            receiveBuffer.SetPosition(receiveBuffer.Position() - 4);
            break;
        }
        ms.Clear();
        ms.WriteRawBytes(receiveBuffer.Remaining().substr(0, static_cast<size_t>(length)));
        receiveBuffer.SetPosition(receiveBuffer.Position() + length);
        ms.SetPosition(0);
        OnReceivedMessage(ms);
        ++taken;
    }
    if (taken > 0) receiveBuffer.DropRead();
}

void FrameReader::OnReceivedMessage(ByteBuffer& ms) const {
    if (RemainingBytes(ms) < 1) throw FrameError("frame too short for its compression flag");
    uint8_t flag = ms.ReadByte();
    if (flag == 1) {
        Unpack(Inflate(ms.Remaining(), maxFrameLength_));
    } else {
        Unpack(ms.Remaining());
    }
}

void FrameReader::Unpack(std::string_view body) const {
    if (body.size() < 4) throw FrameError("frame body too short for its packet id");
    int32_t packetId = BigInt32(body.data());
    body.remove_prefix(4);
    while (!body.empty()) {
        if (body.size() < 4) throw FrameError("sub-message too short for its length");
        int32_t length = BigInt32(body.data());
        body.remove_prefix(4);
        if (length < 0) throw FrameError("negative sub-message length " + std::to_string(length));
        // A sub-message claiming more than the body holds is cut to what remains.
        std::string_view sub = body.substr(0, static_cast<size_t>(length));
        body.remove_prefix(sub.size());
        if (sub.size() < 4) throw FrameError("sub-message too short for its request id");
        int32_t reqId = BigInt32(sub.data());
        sub.remove_prefix(4);
        if (sub.size() < 2) throw FrameError("sub-message too short for its name length");
        uint16_t nameLength = BigUInt16(sub.data());
        sub.remove_prefix(2);
        std::string_view name = sub.substr(0, nameLength);
        sub.remove_prefix(name.size());
        sink_(packetId, std::string(name), reqId, std::string(sub));
    }
}

std::string FrameReader::Inflate(std::string_view body, int64_t limit) {
    // One inflater per thread, reset for every frame: setting one up costs more than a
    // small frame's inflation.
    struct Inflater {
        z_stream zs{};
        bool ready = false;
        ~Inflater() {
            if (ready) inflateEnd(&zs);
        }
    };
    thread_local Inflater inflater;
    z_stream& zs = inflater.zs;
    if (!inflater.ready) {
        if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) throw FrameError("gzip: cannot start inflating");
        inflater.ready = true;
    } else if (inflateReset(&zs) != Z_OK) {
        throw FrameError("gzip: cannot start inflating");
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    zs.avail_in = static_cast<uInt>(body.size());
    // Inflates straight into the result, growing it by doubling up to one byte past the limit.
    const size_t cap = static_cast<size_t>(limit) + 1;
    std::string out(std::min(cap, std::max<size_t>(body.size() * 3, 4096)), '\0');
    size_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= cap) break;
            out.resize(std::min(cap, out.size() * 2));
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_STREAM_END) {
            if (produced > static_cast<size_t>(limit)) break;
            out.resize(produced);
            return out;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) throw FrameError("gzip body is cut short");
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw FrameError(std::string("gzip body is damaged: ") + (zs.msg ? zs.msg : "inflate failed"));
        }
    }
    throw FrameError("gzip body inflates beyond the limit of " + std::to_string(limit) + " bytes");
}

}  // namespace rook
