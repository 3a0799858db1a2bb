/*
 * Downloads an announced version ahead of time into a cache folder and later copies it into the
 * document root. The constructor reads the cached version, the cached list and the package's list,
 * and the Need functions decide from these what is due. DownloadPreRelease fetches the announced
 * list, keeps the entries that neither the cache, the document root nor the package already has,
 * downloads those and records the result. The order of the records on disk matters: the version is
 * written before the download and the list after it, so an interrupted run is recognised by its
 * missing list. DoTransfer is the separate second stage and ends by clearing the cache.
 */
#include "update/PreReleaseDownloader.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/LossTrack.h"
#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/time/Wait.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "update/DownloadTask.h"
#include "update/Downloader.h"
#include "update/GameVersion.h"
#include "update/screen/HULoading.h"
#include "update/RemoteVersionList.h"
#include "util/Log.h"
#include "util/Utf8.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

// A missing file and an unreadable one both give nullopt, so the constructor treats either as not
// cached; only the unreadable one is logged.
std::optional<Util::Bytes> ReadDocument(std::string_view relPath) {
    const std::string full = KResourceModule::DocumentPath() + std::string(relPath);
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    try {
        return KResourceModule::ReadAllBytes(full);
    } catch (const std::exception& e) {
        Log::Warning("Cannot read {0}: {1}", full, e.what());
        return std::nullopt;
    }
}

// What a transfer leaves out: the cache's own records and leftovers of interrupted writes.
bool IsCacheRecord(const std::string& name) {
    if (name == Version::VersionFileName || name == Version::VersionListFileName) return true;
    if (name.ends_with(DownloadTask::TempSuffix)) return true;
    // Other ".tmp" names are kept, since a content file may be called that; only those that start
    // with a record's name and a dot are left out.
    return name.ends_with(".tmp") && (name.starts_with(std::string(Version::VersionFileName) + ".") ||
                                      name.starts_with(std::string(Version::VersionListFileName) + "."));
}

// Sorts what it finds because directory iteration has no defined order. An error ends the listing
// of that folder, and whatever was gathered until then is still used.
void Collect(const fs::path& dir, std::vector<std::string>& out) {
    std::vector<fs::path> files, folders;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Does not follow symbolic links, so a link counts as neither file nor folder and cannot
        // lead the recursion out of the cache or into a loop.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_regular_file(status)) files.push_back(it->path());
        else if (fs::is_directory(status)) folders.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : files) {
        if (!IsCacheRecord(file.filename().string())) out.push_back(file.string());
    }
    for (const fs::path& folder : folders) Collect(folder, out);
}

}  // namespace

std::string PreReleaseDownloader::DirPath() { return KResourceModule::DocumentPath() + std::string(DirName); }

PreReleaseDownloader::PreReleaseDownloader(const std::optional<std::string>& remoteVersion)
    : RemoteVersion(remoteVersion.value_or("")) {
    if (const auto text = ReadDocument(VersionFilePath)) LocalVersion = Version(Utf8::Sanitize(*text));
    // Relies on RemoteVersion, which the initializer list has already set.
    const std::string host = VersionHostUrl().value_or("");
    if (const auto list = ReadDocument(VersionListPath)) {
        try {
            Local = parse(host, Util::Unzip(*list));
        } catch (const GzipError& e) {
            // An unreadable list is an unfinished cache.
            Log::Warning("Cannot read the pre-release cache's list: {0}", e.what());
        }
    }
    // If this fails, InApp stays empty and no file is matched against the package, so more is
    // downloaded but the object still works.
    try {
        InApp = parse(host, ResMgr::LoadAndUnzipInAppFile(FileVersionList::versionListPath()));
    } catch (const std::exception& e) {
        Log::Error("Cannot read the package's version list {0}: {1}", FileVersionList::versionListPath(), e.what());
    }
}

std::optional<std::string> PreReleaseDownloader::VersionHostUrl() const {
    auto host = GameVersion::VersionHost();
    if (!host) return std::nullopt;
    return *host + "/" + RemoteVersion.String;
}

std::optional<std::string> PreReleaseDownloader::VersionListUrl() const {
    auto url = VersionHostUrl();
    if (!url) return std::nullopt;
    return *url + "/" + FileVersionList::versionListPath();
}

// With 1.2.0 installed and 1.3.0 announced, a cache at 1.2.5 is due for a download, and so is one
// at 1.3.0 without its list. A cache at 1.3.0 with its list is not, and neither is one above
// 1.3.0.
bool PreReleaseDownloader::NeedDownloadPreRelease(const Version& localVersion) const {
    if (RemoteVersion <= localVersion) return false;
    if (RemoteVersion > LocalVersion) return true;
    return RemoteVersion == LocalVersion && !RemoteVersion.isZero() && !Local;
}

// For an update from 1.2.0 to 1.4.0, a cache at 1.3.0 is moved, while one at 1.2.0 or 1.5.0 is
// not. Local is not consulted, so an unfinished cache can qualify too.
bool PreReleaseDownloader::NeedTransfer(const Version& version, const Version& remoteVersion) const {
    return LocalVersion > version && LocalVersion <= remoteVersion;
}

// Only the folder is removed; LocalVersion and Local in this object keep their values.
void PreReleaseDownloader::DelOldData(const Version& version) const {
    if (LocalVersion <= version) ClearCacheDir();
}

void PreReleaseDownloader::ClearCacheDir() {
    std::error_code ec;
    fs::remove_all(DirPath(), ec);
    if (ec) Log::Error("Cannot clear the pre-release cache {0}: {1}", DirPath(), ec.message());
}

void PreReleaseDownloader::SetLocalVersion(const std::string& content) { ResMgr::WriteDocFile(VersionFilePath, content); }

// Stored compressed, which is the form the constructor unzips.
void PreReleaseDownloader::SetLocalVersionList(const std::string& content) {
    ResMgr::WriteDocFile(VersionListPath, Util::Zip(content));
}

std::vector<std::string> PreReleaseDownloader::GetAllFilesToTransfer() {
    std::vector<std::string> out;
    Collect(DirPath(), out);
    return out;
}

engine::Routine PreReleaseDownloader::DownloadPreRelease() {
    // Keeps the object alive while the coroutine is suspended. Unlike shared_from_this, this gives
    // null instead of throwing when no shared_ptr owns the object.
    const auto keep = weak_from_this().lock();
    co_await Prepare();
    // Without the announced list nothing is written, so an existing cache stays as it was.
    if (!Remote) co_return;
    Log::Info("GameVersionList.DownloadPreRelease{0}", NeedDownloadFiles.size());
    if (!NeedDownloadFiles.empty()) {
        // A list left from an earlier cached version would mark this one finished too early.
        std::error_code ignored;
        // Must come before the new version is written. Otherwise a crash between the two steps
        // would pair the new version with the old list, and the cache would look complete.
        fs::remove(KResourceModule::DocumentPath() + std::string(VersionListPath), ignored);
        SetLocalVersion(RemoteVersion.String);
        // Named handlers: GCC mishandles lambda temporaries inside co_await expressions.
        FinishHandler finish = [content = RemoteVersionListContent] { SetLocalVersionList(content); };
        ProgressHandler none;
        co_await Download(none, finish, 5);
    } else {
        // Every entry was already found locally, so both records can be written without a
        // download.
        SetLocalVersion(RemoteVersion.String);
        SetLocalVersionList(RemoteVersionListContent);
    }
}

engine::Routine PreReleaseDownloader::Prepare() {
    const auto keep = weak_from_this().lock();
    co_await syncRemote();
    if (Remote) co_await genDownloadList();
}

// Success shows only in Remote: every failure is logged and leaves it unset, which the callers
// check.
engine::Routine PreReleaseDownloader::syncRemote() {
    LossTrack::Add(LossReason::download_pre_release_version_list, "1");
    const auto url = VersionListUrl();
    if (!url) {
        Log::Info("Get remote version list failed: {0} {1}", "null", "no content host address");
        co_return;
    }
    auto request = engine::WebRequest::Get(*url);
    request->SetTimeout(10);
    request->SetMaxBodyBytes(kVersionListLimit);
    co_await request->SendWebRequest();
    if (request->result() != engine::WebRequest::Result::Success) {
        Log::Info("Get remote version list failed: {0} {1}", *url, request->error());
        co_return;
    }
    LossTrack::Add(LossReason::parse_pre_release_version_list, "1");
    try {
        std::string text = InflateRemoteVersionList(request->text());
        FileVersionMap remote = parse(VersionHostUrl().value_or(""), text);
        // An empty list would leave nothing to download, and the version would then be recorded as
        // finished.
        if (remote.empty()) throw RemoteVersionListError(NoValidEntry(text));
        Remote = std::move(remote);
        RemoteVersionListContent = std::move(text);
    } catch (const RemoteVersionListError& e) {
        Log::Info("Get remote version list failed: {0} {1}", *url, e.what());
    }
}

// Meant to run once per object and after syncRemote has set Remote: it dereferences Remote and
// appends to NeedDownloadFiles without emptying it.
engine::Routine PreReleaseDownloader::genDownloadList() {
    LossTrack::Add(LossReason::generate_pre_release_download_list, "1");
    int32_t k = 0;
    for (const FileVersion& remote : *Remote) {
        // Waits before entries 0, 40, 80 and so on, so a list of 100 takes three waits. The
        // counter rises before the checks, so skipped entries count too.
        if (k % CheckPerFrame == 0) co_await engine::WaitForNextFrame();
        ++k;
        // An entry is skipped when the cache, the document root or the package has it with the
        // same MD5. The cache check is what lets an interrupted download resume with the missing
        // files only.
        if (FileVersionList::DocumentMD5(std::string(DirName) + "/" + remote.Name) == remote.MD5) continue;
        if (FileVersionList::DocumentMD5(remote.Name) == remote.MD5) continue;
        if (const FileVersion* packaged = InApp.Find(remote.Name); packaged && packaged->MD5 == remote.MD5) continue;
        NeedDownloadFiles.push_back(remote);
    }
}

engine::Routine PreReleaseDownloader::Download(ProgressHandler onProgress, FinishHandler onFinish,
                                               int32_t maxDownloadTasks) {
    const auto keep = weak_from_this().lock();
    HULoading::SetLoadingTip("下载资源文件");
    LossTrack::Add(LossReason::pre_release_resource_update_begin, "1");
    auto downloader =
        std::make_shared<Downloader>(maxDownloadTasks, NeedDownloadFiles, std::move(onProgress), std::string(DirName));
    // The local shared_ptr holds the downloader until Start has ended, and onFinish runs after
    // that.
    co_await downloader->Start(false);
    LossTrack::Add(LossReason::pre_release_resource_update_end, "1");
    if (onFinish) onFinish();
}

engine::Routine PreReleaseDownloader::DoTransfer() {
    const auto keep = weak_from_this().lock();
    // The list is taken once, before the first wait, so it also fixes the total for the progress
    // display.
    const std::vector<std::string> files = GetAllFilesToTransfer();
    Log::Info("GameVersionList.TransferPreReleaseFiles {0}", files.size());
    const std::string dir = DirPath() + "/";
    const int32_t total = static_cast<int32_t>(files.size());
    int32_t transferred = 0;
    for (const std::string& path : files) {
        // Cuts off the cache folder and its slash, so "PreReleaseUpdate/a/b" under the document
        // root becomes "a/b" and lands at the same relative place directly under the root.
        const std::string rel = path.substr(dir.size());
        const std::string target = KResourceModule::DocumentPath() + rel;
        Log::Info("{0} {1}", path, target);
        // Checked before writing, because the name becomes a path in the document root. A refused
        // file is logged and skipped.
        if (std::string problem = FileVersionList::NameProblem(rel); !problem.empty()) {
            Log::Error("Not transferred {0}: {1}", path, problem);
        } else {
            try {
                engine::AtomicFile::Write(target, KResourceModule::ReadAllBytes(path));
            } catch (const std::exception& e) {
                // The hot update's comparison downloads whatever did not arrive.
                Log::Error("Transfer of {0} failed: {1}", path, e.what());
            }
        }
        // Refused and failed files count as well, so the progress still reaches the total.
        ++transferred;
        HULoading::SetTransferPercent(transferred, total);
        if (transferred % 10 == 0) co_await engine::WaitForNextFrame();
    }
    // Runs even when some copies failed, so those files are gone from the cache and have to be
    // downloaded again.
    ClearCacheDir();
}

}  // namespace rook
