#pragma once
// The pre-release cache: a version the gate announces before it goes live is downloaded in
// the background into "PreReleaseUpdate" under the document root, and moved into place when
// a hot update to it (or beyond) starts.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "update/FileVersion.h"
#include "update/Version.h"

namespace rook {

class PreReleaseDownloader {
public:
    // `remoteVersion`: the announced version text; none gives 0.0.0.
    explicit PreReleaseDownloader(const std::optional<std::string>& remoteVersion);

    // A download is due: the announced version is above `localVersion` and not cached whole.
    bool NeedDownloadPreRelease(const Version& localVersion) const;
    // The background download (fetch, compare, download, record).
    engine::Routine DownloadPreRelease();
};

}  // namespace rook
