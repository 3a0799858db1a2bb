#pragma once
// Gunzip with a cap on what the stream inflates to. Outside input (version lists, downloaded
// files read back) may be a decompression bomb: a megabyte that inflates to a gigabyte. The
// stream is inflated twice, first into a small scratch buffer only to measure it (refusing it
// as soon as it passes the cap, and catching every damage), then into a result of exactly the
// measured size; so a refused stream costs a few dozen KiB however large it claims to be, and
// an accepted one is allocated once.

#include <cstdint>
#include <string>
#include <string_view>

namespace rook {

// What any gunzip of the toolbox accepts, script calls included.
inline constexpr uint64_t kUnzipLimit = 512ull << 20;

// The inflated bytes of one gzip stream, or of several members one after another. Raises
// GzipError for input that is not gzip or is damaged or cut short, and GzipLimitError (a
// GzipError) naming the limit when it inflates to more than `limit` bytes.
std::string Gunzip(std::string_view bytes, uint64_t limit);

}  // namespace rook
