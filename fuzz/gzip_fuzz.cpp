// Gzip bodies come from outside (version lists, socket frames): any bytes inflate or raise the
// toolbox's error, and a cap holds exactly: a stream of n bytes passes a cap of n and fails one
// of n - 1. Run with -rss_limit_mb (./rook.sh fuzz sets it), so a bomb that slips past a cap is
// a finding.

#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "update/RemoteVersionList.h"
#include "util/Gunzip.h"
#include "util/Util/Util.h"
#include "util/Util/UtilError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = rook::fuzz::Text(data, size);
    try {
        rook::Util::Unzip(bytes);
    } catch (const rook::UtilError&) {
    }
    try {
        rook::InflateRemoteVersionList(bytes);
    } catch (const rook::RemoteVersionListError&) {
    }
    std::string whole;
    try {
        whole = rook::Gunzip(bytes, rook::kVersionListLimit);
    } catch (const rook::GzipError&) {
        return 0;
    }
    if (rook::Gunzip(bytes, whole.size()) != whole) std::abort();
    if (!whole.empty()) {
        try {
            rook::Gunzip(bytes, whole.size() - 1);
            std::abort();
        } catch (const rook::GzipLimitError&) {
        }
    }
    return 0;
}
