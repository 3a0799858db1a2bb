#pragma once
// What an audio file's headers tell without decoding it: channels, sample rate and length in
// samples. WAV (RIFF "fmt " and "data" chunks) and Ogg Vorbis (the identification header of
// the first page, the granule position of the last page).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rook::engine {

struct AudioHeader {
    int channels = 0;
    int frequency = 0;
    std::int64_t samples = 0;  // per channel

    // Nullopt, with `error` saying why, for data that is not such a file or is cut short.
    static std::optional<AudioHeader> ReadWav(std::string_view bytes, std::string& error);
    static std::optional<AudioHeader> ReadOgg(std::string_view bytes, std::string& error);
};

}  // namespace rook::engine
