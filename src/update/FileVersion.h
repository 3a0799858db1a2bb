#pragma once
// One entry of a version list: a content file with its digest and size.

#include <cstdint>
#include <string>

namespace rook {

struct FileVersion {
    // Path relative to the content root and to the version's host URL.
    std::string Name;
    // Host URL + "/" + Name.
    std::string Url;
    // 32 lower-case hexadecimal digits.
    std::string MD5;
    int64_t Size = 0;
    // Download order in the downloader's queue; 0 for entries read from a list.
    int32_t Priority = 0;

    bool operator==(const FileVersion&) const = default;
};

}  // namespace rook
