#pragma once
// Whole-file decoding of the engine's two audio formats. Audio files are content from outside,
// so they are capped: on their size, on the length they decode to and on their layout.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/audio/PcmData.h"

namespace rook::engine {

inline constexpr std::size_t kMaxAudioBytes = 64u << 20;
inline constexpr double kMaxAudioSeconds = 600.0;
inline constexpr int kMaxAudioChannels = 8;
inline constexpr int kMinAudioFrequency = 1000;
inline constexpr int kMaxAudioFrequency = 192000;

// Decodes a whole ".ogg" (Ogg Vorbis) or ".wav" (PCM 8/16/24/32-bit int, 32-bit float) file,
// chosen by extension ("ogg", "wav"). Null with *error set to a one-line reason naming `name`
// on a truncated, corrupt or unsupported file, or one past the caps.
std::shared_ptr<const PcmData> DecodeAudio(std::string_view bytes, std::string_view extension,
                                           std::string_view name, std::string* error);

}  // namespace rook::engine
