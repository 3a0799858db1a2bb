#pragma once
// What of an outside text may reach a log line: a bad version list, a gate answer or an error
// page can be gigabytes, so a log line carries at most the first `limit` bytes of it (cut on a
// UTF-8 character boundary), then "… (N bytes)" with the whole size. Line breaks and NUL bytes
// are shown escaped, so one entry stays one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace rook {

inline constexpr size_t kExcerptBytes = 512;

std::string Excerpt(std::string_view text, size_t limit = kExcerptBytes);

}  // namespace rook
