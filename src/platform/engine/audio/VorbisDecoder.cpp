/*
 * Decodes an Ogg Vorbis file held in memory into interleaved PCM, or gives nullopt with a message
 * saying what is wrong. CheckPages first walks the Ogg pages, verifying lengths and checksums, and
 * returns the stream's last granule position, which for Vorbis is its length in samples per
 * channel. DecodeVorbis uses that length to refuse overlong files before it allocates, and again
 * after decoding to notice a stream that stopped early. Only then does it hand out the samples, so
 * a caller does not get a partial result.
 */
#include "platform/engine/audio/VorbisDecoder.h"

#include <array>
#include <cstdint>
#include <limits>

#include "platform/engine/assets/LittleEndian.h"
#include "platform/engine/audio/AudioDecoder.h"

// The one definition of stb_vorbis for the whole program, memory decoding only. It is C written
// to be compiled as C++ too, but not to this project's warning set.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wstrict-aliasing"
#pragma GCC diagnostic ignored "-Wtype-limits"
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop

namespace rook::engine {
namespace {

std::uint64_t Le(std::string_view bytes, std::size_t at, std::size_t size) { return LittleEndian(bytes, at, size); }

// Ogg's page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting at 0.
const std::array<std::uint32_t, 256>& CrcTable() {
    // Built on the first call and shared from then on; C++ makes the initialisation of a local
    // static thread-safe.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            // Each round shifts out one bit and folds the polynomial in when that bit was 1. Entry
            // 1 starts as 0x01000000, reaches 0x80000000 after seven shifts, and the eighth leaves
            // 0x04C11DB7.
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

std::uint32_t PageCrc(std::string_view page) {
    const auto& table = CrcTable();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        // The checksum field itself counts as zeros.
        unsigned char b = (i >= 22 && i < 26) ? 0 : static_cast<unsigned char>(page[i]);
        // The table replaces eight single-bit rounds: the top byte of the sum, mixed with the new
        // byte, picks the entry.
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    }
    return crc;
}

// The fixed part of an Ogg page header. Byte 26, its last, holds the number of segment sizes that
// follow it.
constexpr std::size_t kPageHeader = 27;

// Walks the pages of the first logical stream up to its end-of-stream page. Answers the last
// granule position, or nullopt with `error`.
std::optional<std::uint64_t> CheckPages(std::string_view bytes, std::string& error) {
    // Taken from the first page. Pages with another serial must still be whole and pass their
    // checksum, but they do not affect the length or the end.
    std::optional<std::uint32_t> serial;
    std::uint64_t granule = 0;
    int index = 0;
    for (std::size_t at = 0;; ++index) {
        // Ending exactly between two pages is still an error, because the end-of-stream page would
        // have returned from the loop.
        if (at == bytes.size()) {
            error = "the Ogg file is truncated (it ends after page " + std::to_string(index) +
                    " without an end-of-stream page)";
            return std::nullopt;
        }
        if (at + kPageHeader > bytes.size()) {
            error = "the Ogg file is truncated inside page " + std::to_string(index);
            return std::nullopt;
        }
        if (bytes.substr(at, 4) != "OggS" || bytes[at + 4] != 0) {
            error = "the Ogg file is damaged (no page header at byte " + std::to_string(at) + ")";
            return std::nullopt;
        }
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        // The segment table must be inside the file before the loop below reads it.
        if (at + kPageHeader + segments > bytes.size()) {
            error = "the Ogg file is truncated inside page " + std::to_string(index);
            return std::nullopt;
        }
        std::size_t body = 0;
        // The body is the sum of the segment sizes, at most 255 * 255 = 65025 bytes.
        for (std::size_t s = 0; s < segments; ++s) body += static_cast<unsigned char>(bytes[at + kPageHeader + s]);
        const std::size_t end = at + kPageHeader + segments + body;
        if (end > bytes.size()) {
            error = "the Ogg file is truncated inside page " + std::to_string(index);
            return std::nullopt;
        }
        const std::string_view page = bytes.substr(at, end - at);
        // The checksum covers the header as well, so it is compared before the serial and the
        // granule position are used.
        if (PageCrc(page) != static_cast<std::uint32_t>(Le(page, 22, 4))) {
            error = "the Ogg file is damaged (page " + std::to_string(index) + " fails its checksum)";
            return std::nullopt;
        }
        const auto pageSerial = static_cast<std::uint32_t>(Le(page, 14, 4));
        if (!serial) serial = pageSerial;
        if (pageSerial == *serial) {
            const std::uint64_t g = Le(page, 6, 8);
            // All bits set means that no packet finishes on this page, so the earlier position
            // stands.
            if (g != std::numeric_limits<std::uint64_t>::max()) granule = g;
            // Whatever follows the end of the stream is not ours to play.
            if (static_cast<unsigned char>(page[5]) & 0x04) return granule;
        }
        // A page is at least 27 bytes long, so the walk moves forward each time and must come to
        // an end.
        at = end;
    }
}

}  // namespace

std::optional<PcmData> DecodeVorbis(std::string_view bytes, std::string& error) {
    // Without this test, CheckPages would call a file of another kind a damaged Ogg file.
    if (bytes.size() < 4 || bytes.substr(0, 4) != "OggS") {
        error = "not an Ogg file (no \"OggS\" page at the start)";
        return std::nullopt;
    }
    // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the Ogg file is too large";
        return std::nullopt;
    }
    std::optional<std::uint64_t> lastGranule = CheckPages(bytes, error);
    if (!lastGranule) return std::nullopt;

    int code = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()), &code, nullptr);
    if (!v) {
        error = "the Ogg file is not a Vorbis stream the decoder accepts (stb_vorbis error " + std::to_string(code) + ")";
        return std::nullopt;
    }
    // Closes the decoder on every return from here on, the error returns included.
    struct Closer {
        stb_vorbis* v;
        ~Closer() { stb_vorbis_close(v); }
    } closer{v};

    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels <= 0 || info.channels > kMaxAudioChannels) {
        error = "the Vorbis stream has " + std::to_string(info.channels) + " channels (1 to " +
                std::to_string(kMaxAudioChannels) + " supported)";
        return std::nullopt;
    }
    const int rate = static_cast<int>(info.sample_rate);
    if (rate < kMinAudioFrequency || rate > kMaxAudioFrequency) {
        error = "the Vorbis sample rate " + std::to_string(info.sample_rate) + " Hz is out of range";
        return std::nullopt;
    }
    const double capFrames = kMaxAudioSeconds * rate;
    // The length comes from the file and may be any 64-bit number. It has to be capped before the
    // reserve below multiplies it by the channel count and asks for the memory.
    if (static_cast<double>(*lastGranule) > capFrames) {
        error = "the Ogg file lasts " + std::to_string(*lastGranule / static_cast<std::uint64_t>(rate)) +
                " s, longer than the " + std::to_string(static_cast<int>(kMaxAudioSeconds)) + " s cap";
        return std::nullopt;
    }

    PcmData pcm;
    pcm.channels = info.channels;
    pcm.frequency = rate;
    pcm.samples.reserve(static_cast<std::size_t>(*lastGranule) * static_cast<std::size_t>(info.channels));
    std::int64_t frames = 0;
    for (;;) {
        int channels = 0;
        float** output = nullptr;
        const int n = stb_vorbis_get_frame_float(v, &channels, &output);
        // Zero ends the loop whether the stream is finished or the decoder gave up; the length
        // check after the loop tells the two apart.
        if (n <= 0) break;
        frames += n;
        // The stated length may be smaller than what is really there, so the decoded frames are
        // held to the cap as well.
        if (static_cast<double>(frames) > capFrames) {
            error = "the Ogg file decodes to more than the " + std::to_string(static_cast<int>(kMaxAudioSeconds)) +
                    " s cap";
            return std::nullopt;
        }
        for (int i = 0; i < n; ++i) {
            // The decoder gives one array per channel, and this weaves them together: stereo comes
            // out as left 0, right 0, left 1, right 1.
            for (int c = 0; c < pcm.channels; ++c) {
                float s = output[c][i];
                // Lossy decoding can overshoot full scale, while PcmData promises values in [-1,
                // 1].
                pcm.samples.push_back(s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s));
            }
        }
    }
    // Damage the checksums could not see (a packet the decoder refuses) ends decoding early.
    constexpr std::int64_t kSlack = 4096;
    // A small shortfall is accepted. With a stated length of 48000, 43904 decoded frames pass and
    // 43903 fail.
    if (frames + kSlack < static_cast<std::int64_t>(*lastGranule)) {
        error = "the Vorbis stream is damaged (decoding stopped at sample " + std::to_string(frames) + " of " +
                std::to_string(*lastGranule) + ")";
        return std::nullopt;
    }
    return pcm;
}

}  // namespace rook::engine
