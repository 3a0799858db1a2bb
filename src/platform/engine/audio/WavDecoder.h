#pragma once
// RIFF WAVE: "fmt " and "data" chunks, PCM 8 (unsigned), 16, 24, 32-bit integers and 32-bit
// floats, plain or in the extensible format.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/audio/PcmData.h"

namespace rook::engine {

// Nullopt with `error` saying why (without the file's name).
std::optional<PcmData> DecodeWav(std::string_view bytes, std::string& error);

}  // namespace rook::engine
