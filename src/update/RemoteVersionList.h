#pragma once
// Reading a version list fetched from a content host. A host that answers with something that
// is not a list (an HTML error page served with status 200, an empty file, a decompression
// bomb) must count as a failed fetch, not as an empty target version: taking it for a list
// would record the new version with none of its files.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rook {

// The largest list a host may send, inflated; a real list of tens of thousands of files is a
// few MiB.
inline constexpr uint64_t kVersionListLimit = 64ull << 20;

class RemoteVersionListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The list's text: gunzipped within kVersionListLimit, then UTF-8 (bad sequences become
// U+FFFD). Raises RemoteVersionListError saying why the body is not a list.
std::string InflateRemoteVersionList(std::string_view body);

// The error text for a list that parsed to no valid entry.
std::string NoValidEntry(std::string_view text);

}  // namespace rook
