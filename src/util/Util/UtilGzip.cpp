// Gzip (RFC 1952) compression and decompression through zlib, streamed in chunks.

#include <zlib.h>

#include <algorithm>
#include <string>

#include "util/Gunzip.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

constexpr int kLevel = 6;
constexpr int kGzipWindow = 15 + 16;  // 32 KiB window, gzip wrapper only
constexpr size_t kChunk = 64 * 1024;

// Frees the zlib stream on every exit path.
struct DeflateGuard {
    z_stream* zs;
    ~DeflateGuard() { deflateEnd(zs); }
};
struct InflateGuard {
    z_stream* zs;
    ~InflateGuard() { inflateEnd(zs); }
};

void Feed(z_stream& zs, const unsigned char*& in, size_t& left) {
    const size_t n = std::min(left, kChunk);
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(n);
    in += n;
    left -= n;
}

[[noreturn]] void NotGzip(const char* why) { throw GzipError(std::string("not valid gzip: ") + why); }

}  // namespace

Util::Bytes Util::Zip(std::string_view bytes) {
    z_stream zs{};
    if (deflateInit2(&zs, kLevel, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw GzipError("Zip: cannot start the gzip compressor");
    DeflateGuard guard{&zs};
    auto in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    Bytes out;
    unsigned char buf[kChunk];
    int flush;
    do {
        Feed(zs, in, left);
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = buf;
            zs.avail_out = kChunk;
            deflate(&zs, flush);
            out.append(reinterpret_cast<const char*>(buf), kChunk - zs.avail_out);
        } while (zs.avail_out == 0);
    } while (flush != Z_FINISH);
    return out;
}

namespace {

// Inflates `bytes` once. With `out` null the output only counts (and stops past `limit`);
// otherwise it fills `*out`, which is already sized to the counted length. Returns the count.
uint64_t Inflate(std::string_view bytes, uint64_t limit, std::string* out) {
    if (bytes.empty()) NotGzip("empty input");
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindow) != Z_OK) throw GzipError("Unzip: cannot start the gzip decompressor");
    InflateGuard guard{&zs};
    auto in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    unsigned char scratch[kChunk];
    uint64_t produced = 0;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) Feed(zs, in, left);
        const uint64_t room = out ? std::min<uint64_t>(out->size() - produced, kChunk) : kChunk;
        zs.next_out = out ? reinterpret_cast<Bytef*>(out->data() + produced) : scratch;
        zs.avail_out = static_cast<uInt>(room);
        const int ret = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (produced > limit) {
            throw GzipLimitError("gzip stream inflates to more than the limit of " + std::to_string(limit) +
                                 " bytes");
        }
        const bool exhausted = zs.avail_in == 0 && left == 0;
        switch (ret) {
            case Z_STREAM_END:
                if (exhausted) return produced;
                inflateReset(&zs);  // another gzip member follows
                break;
            case Z_OK: break;
            case Z_BUF_ERROR:
                // No progress with fresh output room: input is missing.
                if (exhausted) NotGzip("the stream is cut short");
                // The filling pass has no room left while input remains: the stream changed.
                if (out && produced == out->size()) NotGzip("the stream inflates differently");
                break;
            default: NotGzip(zs.msg ? zs.msg : "damaged stream");
        }
    }
}

}  // namespace

std::string Gunzip(std::string_view bytes, uint64_t limit) {
    std::string out(Inflate(bytes, limit, nullptr), '\0');
    if (!out.empty()) Inflate(bytes, out.size(), &out);
    return out;
}

Util::Bytes Util::UnzipBytes(std::string_view bytes) { return Gunzip(bytes, kUnzipLimit); }

std::string Util::Unzip(std::string_view bytes) { return Utf8::Sanitize(UnzipBytes(bytes)); }

}  // namespace rook
