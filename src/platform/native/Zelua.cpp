#include "platform/native/Zelua.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace rook::native {
namespace {

bool ValidArgs(const uint8_t* buffer, int32_t length, int32_t* outLength) {
    if (!outLength) return false;
    *outLength = 0;
    return length > 0 && buffer;
}

uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Crc32(const uint8_t* p, uint32_t n) { return static_cast<uint32_t>(::crc32(0L, p, n)); }

// XOR with an xorshift32 stream seeded by the payload length; its own inverse.
void Obfuscate(const uint8_t* in, uint8_t* out, uint32_t n) {
    uint32_t x = 0x9E3779B9u ^ n;  // never 0: n stays below 2^31
    for (uint32_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = in[i] ^ static_cast<uint8_t>(x);
    }
}

}  // namespace

extern "C" uint8_t* escape(const uint8_t* buffer, int32_t length, int32_t* outLength) {
    if (!ValidArgs(buffer, length, outLength)) return nullptr;
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (!out) return nullptr;
    // A running byte mix, so that each output byte depends on the whole prefix of the name.
    uint32_t s = 0x9E;
    for (int32_t i = 0; i < length; ++i) {
        s = ((s ^ buffer[i]) * 61u + static_cast<uint32_t>(i)) & 0xFFu;
        out[i] = static_cast<uint8_t>(s ^ 0x5Cu);
    }
    *outLength = length;
    return out;
}

extern "C" uint8_t* strip(const uint8_t* buffer, int32_t length, int32_t* outLength) {
    if (!ValidArgs(buffer, length, outLength)) return nullptr;
    if (length < 4 || std::memcmp(buffer, kWrapMagic, 4) != 0) return nullptr;  // plain bytes
    *outLength = -1;
    if (length < kWrapHeaderSize) return nullptr;
    const uint32_t size = ReadLE32(buffer + 4);
    if (size == 0 || size != static_cast<uint32_t>(length - kWrapHeaderSize)) return nullptr;
    auto* out = static_cast<uint8_t*>(std::malloc(size));
    if (!out) return nullptr;
    Obfuscate(buffer + kWrapHeaderSize, out, size);
    if (Crc32(out, size) != ReadLE32(buffer + 8)) {
        std::free(out);
        return nullptr;
    }
    *outLength = static_cast<int32_t>(size);
    return out;
}

extern "C" uint8_t* wrap(const uint8_t* buffer, int32_t length, int32_t* outLength) {
    if (!ValidArgs(buffer, length, outLength)) return nullptr;
    if (length > std::numeric_limits<int32_t>::max() - kWrapHeaderSize) {
        *outLength = -1;
        return nullptr;
    }
    const auto size = static_cast<uint32_t>(length);
    auto* out = static_cast<uint8_t*>(std::malloc(size + kWrapHeaderSize));
    if (!out) {
        *outLength = -1;
        return nullptr;
    }
    std::memcpy(out, kWrapMagic, 4);
    WriteLE32(out + 4, size);
    WriteLE32(out + 8, Crc32(buffer, size));
    Obfuscate(buffer, out + kWrapHeaderSize, size);
    *outLength = length + kWrapHeaderSize;
    return out;
}

}  // namespace rook::native
