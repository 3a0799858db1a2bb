#include "platform/engine/audio/WavDecoder.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine/audio/AudioDecoder.h"
#include "platform/engine/assets/LittleEndian.h"

namespace rook::engine {
namespace {

std::uint32_t Le(std::string_view bytes, std::size_t at, std::size_t size) {
    return static_cast<std::uint32_t>(LittleEndian(bytes, at, size));
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Writers that stream leave the data size at its largest value.
constexpr std::uint32_t kUnsetSize = 0xFFFFFFFF;

// A chunk id for a log line: four printable characters, or nothing of the damaged bytes.
std::string ChunkName(std::string_view id) {
    for (char c : id) {
        if (c < 0x20 || c > 0x7E) return "a damaged";
    }
    return "its \"" + std::string(id) + "\"";
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int frequency = 0;
    int blockAlign = 0;
    int bits = 0;
};

std::optional<Format> ReadFormat(std::string_view body, std::string& error) {
    if (body.size() < 16) {
        error = "the WAV \"fmt \" chunk is cut short";
        return std::nullopt;
    }
    Format f{static_cast<std::uint16_t>(Le(body, 0, 2)), static_cast<int>(Le(body, 2, 2)),
             static_cast<int>(Le(body, 4, 4) & 0x7FFFFFFF), static_cast<int>(Le(body, 12, 2)),
             static_cast<int>(Le(body, 14, 2))};
    if (f.tag == kFormatExtensible) {
        // cbSize (2), valid bits (2), channel mask (4), then the sub-format GUID whose first two
        // bytes are the real format tag.
        if (body.size() < 26) {
            error = "the WAV extensible \"fmt \" chunk is cut short";
            return std::nullopt;
        }
        f.tag = static_cast<std::uint16_t>(Le(body, 24, 2));
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        error = "WAV sample format " + std::to_string(f.tag) + " is not supported (PCM or 32-bit float only)";
        return std::nullopt;
    }
    const bool bitsOk = f.tag == kFormatFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) {
        error = "WAV " + std::string(f.tag == kFormatFloat ? "float" : "PCM") + " samples of " +
                std::to_string(f.bits) + " bits are not supported";
        return std::nullopt;
    }
    if (f.channels <= 0 || f.channels > kMaxAudioChannels) {
        error = "the WAV file has " + std::to_string(f.channels) + " channels (1 to " +
                std::to_string(kMaxAudioChannels) + " supported)";
        return std::nullopt;
    }
    if (f.frequency < kMinAudioFrequency || f.frequency > kMaxAudioFrequency) {
        error = "the WAV sample rate " + std::to_string(f.frequency) + " Hz is out of range";
        return std::nullopt;
    }
    if (f.blockAlign != f.channels * f.bits / 8) {
        error = "the WAV \"fmt \" chunk is damaged (block size " + std::to_string(f.blockAlign) + " for " +
                std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits)";
        return std::nullopt;
    }
    return f;
}

float Sample(const unsigned char* p, const Format& f) {
    switch (f.bits) {
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(p[0] | (p[1] << 8)) / 32768.0f;
        case 24: {
            std::int32_t v = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                       (static_cast<std::uint32_t>(p[1]) << 16) |
                                                       (static_cast<std::uint32_t>(p[2]) << 24));
            return static_cast<float>(v >> 8) / 8388608.0f;
        }
        default: {
            std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                              (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            if (f.tag == kFormatPcm) return static_cast<float>(static_cast<std::int32_t>(u) / 2147483648.0);
            float v;
            std::memcpy(&v, &u, sizeof v);
            if (!std::isfinite(v)) return 0.0f;
            return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
        }
    }
}

}  // namespace

std::optional<PcmData> DecodeWav(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a WAV file (no RIFF WAVE header)";
        return std::nullopt;
    }
    std::optional<Format> format;
    for (std::size_t at = 12;;) {
        if (at + 8 > bytes.size()) {
            error = format ? "the WAV file has no \"data\" chunk (truncated?)" : "the WAV file has no \"fmt \" chunk";
            return std::nullopt;
        }
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = Le(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (id == "data") {
            if (!format) {
                error = "the WAV file has its \"data\" chunk before its \"fmt \" chunk";
                return std::nullopt;
            }
            if (size != kUnsetSize && size > available) {
                error = "the WAV file is truncated: its \"data\" chunk holds " + std::to_string(available) + " of " +
                        std::to_string(size) + " bytes";
                return std::nullopt;
            }
            const std::size_t dataBytes = size == kUnsetSize ? available : size;
            const std::size_t frames = dataBytes / static_cast<std::size_t>(format->blockAlign);
            if (static_cast<double>(frames) > kMaxAudioSeconds * format->frequency) {
                error = "the WAV file lasts " + std::to_string(frames / static_cast<std::size_t>(format->frequency)) +
                        " s, longer than the " + std::to_string(static_cast<int>(kMaxAudioSeconds)) + " s cap";
                return std::nullopt;
            }
            PcmData pcm;
            pcm.channels = format->channels;
            pcm.frequency = format->frequency;
            pcm.samples.resize(frames * static_cast<std::size_t>(format->channels));
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + body);
            const std::size_t step = static_cast<std::size_t>(format->bits / 8);
            for (float& s : pcm.samples) {
                s = Sample(p, *format);
                p += step;
            }
            return pcm;
        }
        if (size > available) {
            error = "the WAV file is truncated inside " + ChunkName(id) + " chunk";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (format) {
                error = "the WAV file has two \"fmt \" chunks";
                return std::nullopt;
            }
            format = ReadFormat(bytes.substr(body, size), error);
            if (!format) return std::nullopt;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
}

}  // namespace rook::engine
