#pragma once
// What every fuzz target shares: the console stays quiet (parsers of bad input log what they
// refuse, and a fuzzer feeds them nothing else), and the input as text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/engine/device/Console.h"

namespace rook::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Console::SetWriter([](engine::LogType, std::string_view) {}), true);
    (void)quiet;
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace rook::fuzz
