/*
 * Reads channels, rate and length from the bytes of a WAV or Ogg Vorbis file without decoding
 * sound. The WAV reader walks the chunks forward, keeps the format from "fmt " and finishes at
 * "data". The Ogg reader takes the format from the first page, then searches backwards for the
 * last page that has a sample position. Both check that bytes are present before reading them.
 */
#include "platform/engine/assets/AudioHeader.h"

#include <algorithm>
#include <limits>

#include "platform/engine/assets/LittleEndian.h"

namespace rook::engine {
namespace {

// An Ogg page header starts with "OggS" and version 0; 27 bytes, then the segment table.
constexpr std::size_t kPageHeader = 27;

// The length test comes first, so the fixed header fields of a page that passes, up to the segment
// count at byte 26, can be read without further checks.
bool IsPageAt(std::string_view bytes, std::size_t at) {
    return at + kPageHeader <= bytes.size() && bytes.substr(at, 4) == "OggS" && bytes[at + 4] == 0;
}

}  // namespace

std::optional<AudioHeader> AudioHeader::ReadWav(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a WAV file (no RIFF WAVE header)";
        return std::nullopt;
    }
    std::optional<AudioHeader> format;
    int blockAlign = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::string_view id = bytes.substr(at, 4);
        std::uint64_t size = LittleEndian(bytes, at + 4, 4);
        std::size_t body = at + 8;
        std::uint64_t available = bytes.size() - body;
        if (id == "fmt ") {
            // The fields read below end 16 bytes into the body, so a shorter chunk counts as
            // incomplete.
            if (size < 16 || available < 16) break;
            format = AudioHeader{static_cast<int>(LittleEndian(bytes, body + 2, 2)),
                                 static_cast<int>(LittleEndian(bytes, body + 4, 4) & 0x7FFFFFFF), 0};
            blockAlign = static_cast<int>(LittleEndian(bytes, body + 12, 2));
        } else if (id == "data") {
            if (!format) {
                error = "the WAV file has its \"data\" chunk before its \"fmt \" chunk";
                return std::nullopt;
            }
            // Checked before the division below, which a block size of 0 would break. A block
            // holds one sample for each channel, so 22050 data bytes in blocks of 2 give 11025
            // samples per channel.
            if (format->channels <= 0 || format->frequency <= 0 || blockAlign <= 0) {
                error = "the WAV format chunk is damaged (channels, rate or block size 0)";
                return std::nullopt;
            }
            // Writers that stream leave the size unset or too big; the bytes present count.
            format->samples =
                static_cast<std::int64_t>(std::min(size, available) / static_cast<std::uint64_t>(blockAlign));
            return format;
        }
        // Chunks are padded to an even size.
        std::uint64_t next = body + size + (size & 1);
        // A chunk that claims to run past the end stops the walk; one that ends exactly there ends
        // it through the loop condition.
        if (next > bytes.size()) break;
        at = static_cast<std::size_t>(next);
    }
    error = format ? "the WAV file has no \"data\" chunk" : "the WAV file has no complete \"fmt \" chunk";
    return std::nullopt;
}

std::optional<AudioHeader> AudioHeader::ReadOgg(std::string_view bytes, std::string& error) {
    if (!IsPageAt(bytes, 0)) {
        error = "not an Ogg file (no \"OggS\" page at the start)";
        return std::nullopt;
    }
    const std::size_t segments = static_cast<unsigned char>(bytes[26]);
    // The packet follows the segment table. With one segment it starts at byte 28, the channel
    // count is at 39 and the rate at 40 to 43, so 44 bytes are needed.
    const std::size_t packet = kPageHeader + segments;
    // The identification header: 0x01 "vorbis", version (4), channels (1), rate (4).
    if (bytes.size() < packet + 16 || bytes.substr(packet, 7) != "\x01vorbis") {
        error = "the Ogg file is not a Vorbis stream, or its first page is cut short";
        return std::nullopt;
    }
    const std::uint64_t serial = LittleEndian(bytes, 14, 4);
    AudioHeader header{static_cast<unsigned char>(bytes[packet + 11]),
                       static_cast<int>(LittleEndian(bytes, packet + 12, 4) & 0x7FFFFFFF), 0};
    if (header.channels <= 0 || header.frequency <= 0) {
        error = "the Vorbis identification header is damaged (channels or rate 0)";
        return std::nullopt;
    }
    // The last page of the stream carries the total sample count as its granule position.
    for (std::size_t at = bytes.size() >= kPageHeader ? bytes.size() - kPageHeader + 1 : 0; at-- > 0;) {
        // Comparing serials passes over trailing bytes and pages of other streams in the same
        // file.
        if (!IsPageAt(bytes, at) || LittleEndian(bytes, at + 14, 4) != serial) continue;
        std::uint64_t granule = LittleEndian(bytes, at + 6, 8);
        if (granule == std::numeric_limits<std::uint64_t>::max()) continue;  // a page where no packet ends
        header.samples = static_cast<std::int64_t>(granule & 0x7FFFFFFFFFFFFFFF);
        return header;
    }
    error = "the Ogg file has no page with a sample position";
    return std::nullopt;
}

}  // namespace rook::engine
