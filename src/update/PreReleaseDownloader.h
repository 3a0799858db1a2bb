#pragma once
// The pre-release cache: a version the gate announces before it goes live is downloaded in
// the background into "PreReleaseUpdate" under the document root, and moved into place when
// a hot update to it (or beyond) starts.
//
// The cache holds "version.txt" (the cached version), the cached files under their list
// names, and "version_list" (gzip) only once every file is in place: a cache with a version
// but no list is unfinished and is downloaded again, fetching only what is missing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/time/Routine.h"
#include "update/FileVersion.h"
#include "update/FileVersionList.h"
#include "update/Version.h"

namespace rook {

class Downloader;

class PreReleaseDownloader : public std::enable_shared_from_this<PreReleaseDownloader> {
public:
    using ProgressHandler = std::function<void(const std::shared_ptr<Downloader>&)>;
    using FinishHandler = std::function<void()>;

    static constexpr std::string_view DirName = "PreReleaseUpdate";
    static constexpr std::string_view VersionFilePath = "PreReleaseUpdate/version.txt";
    static constexpr std::string_view VersionListPath = "PreReleaseUpdate/version_list";
    static constexpr int32_t CheckPerFrame = 40;
    // The document root + DirName.
    static std::string DirPath();

    // The announced version; 0.0.0 when none was announced.
    Version RemoteVersion;
    // The cached version; 0.0.0 without a cache.
    Version LocalVersion;
    // The cache's list; absent while the cache is unfinished.
    std::optional<FileVersionMap> Local;
    FileVersionMap InApp;
    // The announced version's list, once fetched.
    std::optional<FileVersionMap> Remote;
    std::string RemoteVersionListContent;
    std::vector<FileVersion> NeedDownloadFiles;

    // `remoteVersion`: the announced version text; none gives 0.0.0. Reads the cache's state
    // and the package's list.
    explicit PreReleaseDownloader(const std::optional<std::string>& remoteVersion);

    bool IsCurrentVersionFinished() const { return Local.has_value(); }
    // VersionHost() + "/" + RemoteVersion; null without a content host address.
    std::optional<std::string> VersionHostUrl() const;
    std::optional<std::string> VersionListUrl() const;

    // A download is due: the announced version is above `localVersion` and not cached whole.
    bool NeedDownloadPreRelease(const Version& localVersion) const;
    // The cache is worth moving into place for a hot update from `version` to `remoteVersion`.
    bool NeedTransfer(const Version& version, const Version& remoteVersion) const;
    // Clears the cache when it is not above `version`.
    void DelOldData(const Version& version) const;
    static void ClearCacheDir();

    // The background download (fetch, compare, download, record). A failed list fetch ends
    // it for this run.
    engine::Routine DownloadPreRelease();
    // Copies the cached files into the document root, then clears the cache.
    engine::Routine DoTransfer();
    engine::Routine Prepare();
    engine::Routine Download(ProgressHandler onProgress, FinishHandler onFinish, int32_t maxDownloadTasks);

    static void SetLocalVersion(const std::string& content);
    static void SetLocalVersionList(const std::string& content);
    static FileVersionMap parse(std::string_view hostUrl, std::string_view content) {
        return FileVersionList::parse(hostUrl, content);
    }
    // Full paths of every cached file except those named "version.txt" or "version_list" and
    // unfinished downloads; each folder's files (by name) before its sub-folders (by name).
    static std::vector<std::string> GetAllFilesToTransfer();

    // The steps of Prepare: fetch the announced list (once, no retry), then compare it with
    // the cache, the document root and the package (at most CheckPerFrame entries a frame).
    engine::Routine syncRemote();
    engine::Routine genDownloadList();
};

}  // namespace rook
