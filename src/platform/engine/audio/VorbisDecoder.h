#pragma once
// Ogg Vorbis through stb_vorbis. The Ogg pages are checked first (complete, checksums right,
// an end-of-stream page), because the decoder itself stops quietly at damage and would hand
// back a clip cut short.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/audio/PcmData.h"

namespace rook::engine {

// Nullopt with `error` saying why (without the file's name).
std::optional<PcmData> DecodeVorbis(std::string_view bytes, std::string& error);

}  // namespace rook::engine
