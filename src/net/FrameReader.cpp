#include "net/FrameReader.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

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

// Empties a buffer after a frame; one that a rare large frame grew lets its storage go.
void Recycle(std::string& bytes) {
    if (bytes.capacity() > FrameReader::kKeepBytes) {
        std::string().swap(bytes);
    } else {
        bytes.clear();
    }
}

// Makes room for `n` bytes. std::string grows at least twofold, which for a frame near the
// limit would reserve twice its size; a frame's length is known, so it gets just that.
void ReserveExactly(std::string& bytes, std::size_t n) {
    if (n <= bytes.capacity()) return;
    std::string room;
    room.reserve(n);
    room.append(bytes);
    bytes.swap(room);
}

}  // namespace

FrameReader::FrameReader(Sink sink, int32_t maxFrameLength)
    : sink_(std::move(sink)), maxFrameLength_(std::max<int32_t>(maxFrameLength, 1)) {}

std::size_t FrameReader::FrameBytes(const char* p) const {
    const int32_t length = BigInt32(p);
    if (length < 0) throw FrameError("negative frame length " + std::to_string(length));
    if (length > maxFrameLength_) {
        throw FrameError("frame length " + std::to_string(length) + " exceeds the limit of " +
                         std::to_string(maxFrameLength_) + " bytes");
    }
    return 4 + static_cast<std::size_t>(length);
}

void FrameReader::OnReceive(ByteBuffer& receiveBuffer, ByteBuffer& ms, std::string_view bytes) const {
    // The stream is the waiting bytes followed by `bytes`. A length is read only when a fifth
    // byte stands behind it, so a lone length waits even when it is malformed.
    if (receiveBuffer.Length() > 0) {
        ByteBuffer::Editor edit(receiveBuffer);
        std::string& waiting = edit.bytes();
        if (waiting.size() < 4) {
            const std::size_t take = std::min(4 - waiting.size(), bytes.size());
            waiting.append(bytes.data(), take);
            bytes.remove_prefix(take);
        }
        if (waiting.size() < 4 || (waiting.size() == 4 && bytes.empty())) return;
        const std::size_t frame = FrameBytes(waiting.data());
        const std::size_t take = std::min(frame - waiting.size(), bytes.size());
        // The length is known: the frame grows into its final size without reallocating.
        ReserveExactly(waiting, frame);
        waiting.append(bytes.data(), take);
        bytes.remove_prefix(take);
        if (waiting.size() < frame) return;
        OnReceivedMessage(std::string_view(waiting).substr(4), ms, &waiting);
        Recycle(waiting);
    }
    while (bytes.size() > 4) {
        const std::size_t frame = FrameBytes(bytes.data());
        if (bytes.size() < frame) break;
        OnReceivedMessage(bytes.substr(4, frame - 4), ms, nullptr);
        bytes.remove_prefix(frame);
    }
    // The start of the next frame waits; its room is reserved when more of it comes, by
    // then this read's messages have gone on.
    if (!bytes.empty()) ByteBuffer::Editor(receiveBuffer).bytes().assign(bytes);
}

void FrameReader::OnReceivedMessage(std::string_view frame, ByteBuffer& ms, std::string* owner) const {
    if (frame.empty()) throw FrameError("frame too short for its compression flag");
    const auto flag = static_cast<uint8_t>(frame.front());
    frame.remove_prefix(1);
    if (flag != 1) return Unpack(frame, owner);
    ByteBuffer::Editor edit(ms);
    std::string& body = edit.bytes();
    try {
        Inflate(frame, maxFrameLength_, body);
        Unpack(body, &body);
    } catch (...) {
        Recycle(body);
        throw;
    }
    Recycle(body);
}

void FrameReader::Unpack(std::string_view body, std::string* owner) const {
    if (body.size() < 4) throw FrameError("frame body too short for its packet id");
    const int32_t packetId = BigInt32(body.data());
    body.remove_prefix(4);
    while (!body.empty()) {
        if (body.size() < 4) throw FrameError("sub-message too short for its length");
        const int32_t length = BigInt32(body.data());
        body.remove_prefix(4);
        if (length < 0) throw FrameError("negative sub-message length " + std::to_string(length));
        // A sub-message claiming more than the body holds is cut to what remains.
        std::string_view sub = body.substr(0, static_cast<size_t>(length));
        body.remove_prefix(sub.size());
        if (sub.size() < 4) throw FrameError("sub-message too short for its request id");
        const int32_t reqId = BigInt32(sub.data());
        sub.remove_prefix(4);
        if (sub.size() < 2) throw FrameError("sub-message too short for its name length");
        const uint16_t nameLength = BigUInt16(sub.data());
        sub.remove_prefix(2);
        const std::string_view name = sub.substr(0, nameLength);
        sub.remove_prefix(name.size());
        if (owner && body.empty() && sub.size() >= kHandOverBytes && sub.data() + sub.size() == owner->data() + owner->size()) {
            // The frame's storage becomes the data: moved to the front in place, not copied
            // into a second allocation of the same size.
            std::string msgName(name);
            owner->erase(0, static_cast<std::size_t>(sub.data() - owner->data()));
            Message message{packetId, std::move(msgName), reqId, std::move(*owner)};
            owner->clear();
            return sink_(std::move(message));
        }
        sink_(Message{packetId, std::string(name), reqId, std::string(sub)});
    }
}

void FrameReader::Inflate(std::string_view body, int64_t limit, std::string& out) {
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
    // Inflates straight into `out`, growing it by doubling up to one byte past the limit.
    const size_t cap = static_cast<size_t>(limit) + 1;
    out.clear();
    // A gzip stream ends with its inflated size (mod 2^32, little-endian). It comes from
    // outside, so it only sets the room reserved, and never beyond the limit: reserved room is
    // not touched until inflating fills it, and room that fits spares the copies of growing.
    size_t room = 0;
    if (body.size() >= 18) {
        const auto* t = reinterpret_cast<const unsigned char*>(body.data() + body.size() - 4);
        const size_t hint = uint32_t{t[0]} | (uint32_t{t[1]} << 8) | (uint32_t{t[2]} << 16) | (uint32_t{t[3]} << 24);
        room = std::min(cap, hint);
        ReserveExactly(out, room);
    }
    size_t produced = 0;
    const auto grow = [&out, cap, room](size_t n) {
        n = std::min(cap, n);
        // The room reserved is filled before anything grows beyond it.
        if (room > out.size()) n = std::min(n, room);
        ReserveExactly(out, n);
        out.resize(n);
    };
    grow(std::max<size_t>(body.size() * 4, 4096));
    for (;;) {
        if (produced == out.size()) {
            if (out.size() >= cap) break;
            grow(out.size() * 2);
        }
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (rc == Z_STREAM_END) {
            if (produced > static_cast<size_t>(limit)) break;
            out.resize(produced);
            return;
        }
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) throw FrameError("gzip body is cut short");
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw FrameError(std::string("gzip body is damaged: ") + (zs.msg ? zs.msg : "inflate failed"));
        }
    }
    throw FrameError("gzip body inflates beyond the limit of " + std::to_string(limit) + " bytes");
}

}  // namespace rook
