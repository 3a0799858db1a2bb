#pragma once
// Little-endian integers in file headers (RIFF, Ogg pages): `size` bytes from `at`, which the
// caller has checked are there.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rook::engine {

inline std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

}  // namespace rook::engine
