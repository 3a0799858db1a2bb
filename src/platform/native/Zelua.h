#pragma once
// The Lua binding's native library "zelua": the byte transforms "escape" (bundle file names to
// the bytes their name offset is cut from) and "strip" (unwraps a script package), and "wrap",
// the inverse of "strip" that the content packer uses. Byte layouts: docs/formats.md.
//
// Calling convention of all three: (buffer, length, outLength). The answer is a new buffer from
// malloc() that the caller releases with free(), holding *outLength bytes. *outLength == 0 means
// "no transform, use the input"; *outLength < 0 means the input is damaged. In both cases the
// answer is null and there is nothing to free. Invalid arguments (null buffer with a length,
// negative length) answer 0.

#include <cstdint>

namespace rook::native {

// A wrapped package: this magic, the original length and its CRC-32 (both 32-bit little
// endian), then the obfuscated bytes.
inline constexpr unsigned char kWrapMagic[4] = {0x1B, 'Z', 'W', '1'};
inline constexpr int32_t kWrapHeaderSize = 12;

extern "C" {
uint8_t* escape(const uint8_t* buffer, int32_t length, int32_t* outLength);
uint8_t* strip(const uint8_t* buffer, int32_t length, int32_t* outLength);
uint8_t* wrap(const uint8_t* buffer, int32_t length, int32_t* outLength);
}

}  // namespace rook::native
