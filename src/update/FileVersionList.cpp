/*
 * Works out which content files have to be fetched and hands them to the batch downloader. Prepare
 * parses the package's own list, fetches the remote list until a usable one arrives, and compares
 * each remote entry with the copies on disk or in the package. The result is collected in
 * NeedDownloadFiles, which Download then passes on, so Prepare has to finish before Download
 * starts. Both lists go through the same parser, which drops entries whose names could reach
 * outside the content or overwrite the updater's own files.
 */
#include "update/FileVersionList.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/LossTrack.h"
#include "platform/engine/time/Wait.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/KResourceModule.h"
#include "resources/PathGuard.h"
#include "resources/ResMgr/ResMgr.h"
#include "update/DownloadTask.h"
#include "update/Downloader.h"
#include "update/GameVersion.h"
#include "update/GateConfig.h"
#include "update/screen/HULoading.h"
#include "update/RemoteVersionList.h"
#include "update/Version.h"
#include "util/Excerpt.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

// Accepts both letter cases; parse lowers the digest afterwards.
bool IsDigest(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// Changing A to F is enough, because parse calls this on text that IsDigest has passed. Digests
// are later compared as plain strings, so a difference in case would count as a changed file.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Reads a size that must fill the whole text: "12" gives 12, while "", "-1", "+1", "12x" and a
// number too large for int64_t give nothing.
std::optional<int64_t> Count(std::string_view text) {
    int64_t value = 0;
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Invalid lines named one by one in the log; the rest are counted in one line.
constexpr int64_t kLoggedInvalidLines = 20;

}  // namespace

// Entries keep the order in which they were added, and the index maps each name to its position.
// The first entry of a name wins; a later one is refused with false. The index is filled before
// the push, when entries_.size() is still the position the new entry will get and its name has not
// been moved away.
bool FileVersionMap::Add(FileVersion entry) {
    if (index_.contains(entry.Name)) return false;
    index_.emplace(entry.Name, entries_.size());
    entries_.push_back(std::move(entry));
    return true;
}

// The pointer leads into entries_, so a later Add may invalidate it.
const FileVersion* FileVersionMap::Find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

// Returns copies sorted by name, independent of this map.
std::map<std::string, FileVersion> FileVersionMap::ToMap() const {
    std::map<std::string, FileVersion> out;
    for (const auto& entry : entries_) out.emplace(entry.Name, entry);
    return out;
}

FileVersionList::FileVersionList(std::string downloadDir_, bool compareHotUpdatedFiles)
    : CompareHotUpdatedFiles(compareHotUpdatedFiles), downloadDir(std::move(downloadDir_)) {}

// An empty result means that there is no regular file or that it could not be read;
// genDownloadList then looks for another copy. The path is joined without a separator, so
// DocumentPath has to end in one.
std::string FileVersionList::DocumentMD5(const std::string& relPath) {
    const std::string full = KResourceModule::DocumentPath() + relPath;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) return "";
    try {
        return Util::md5file(full);
    } catch (const FileError& e) {
        Log::Warning("Cannot hash {0}: {1}", full, e.what());
        return "";
    }
}

std::string FileVersionList::versionListPath() {
    return KResourceModule::BundlesPathRelative() + std::string(Version::VersionListFileName);
}

// Returns the reason a path is refused, or an empty string if it is acceptable. Downloader applies
// the same check to each file name and to its write prefix.
std::string FileVersionList::PathProblem(std::string_view name) {
    if (name.empty()) return "it is empty";
    if (std::string problem = PathGuard::Problem(name); !problem.empty()) return problem;
    // Windows takes a backslash as a separator, which the split at "/" below would not see.
    if (name.find('\\') != std::string_view::npos) return "it holds a backslash";
    size_t start = 0;
    // The comparison includes name.size() so that a trailing slash is caught: "a/" yields "a" and
    // then an empty segment at position 2. For "a/b" start reaches 4, past the size of 3, and the
    // loop ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        if (segment.empty()) return "it has an empty segment";
        if (segment == ".") return "it has a \".\" segment";
        start = end + 1;
    }
    return "";
}

// The stricter check for list entries. Downloader must not use it for its write prefix, since the
// staging folders refused here are valid prefixes there.
std::string FileVersionList::NameProblem(std::string_view name) {
    if (std::string problem = PathProblem(name); !problem.empty()) return problem;
    // The updater's own files and folders: a list entry must not overwrite them.
    if (name == Version::VersionFileName || name == Version::TransferedVersionFileName || name == versionListPath())
        return "it names a version file";
    // Without a slash this is the whole name, so a file called just "PreHotUpdate" is refused too.
    const std::string_view first = name.substr(0, name.find('/'));
    if (first == "PreHotUpdate" || first == "PreReleaseUpdate") return "it lies in a staging folder";
    if (name.ends_with(DownloadTask::TempSuffix)) return "it names an unfinished download";
    return "";
}

// Reads lines of the form name=digest=size, for example "ui/a.ab=<32 hex digits>=6". A bad line is
// skipped and does not spoil the rest, so the result may be empty; the caller decides whether that
// is an error.
FileVersionMap FileVersionList::parse(std::string_view hostUrl, std::string_view content) {
    FileVersionMap out;
    int64_t invalid = 0;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        start = end + 1;
        // Lists with Windows line ends leave a carriage return that would make the size
        // unreadable.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        std::vector<std::string_view> fields;
        // Splits at each "=", so a name that holds one gives more than three fields and the line
        // is refused.
        for (size_t at = 0;;) {
            const size_t eq = line.find('=', at);
            fields.push_back(line.substr(at, eq == std::string_view::npos ? std::string_view::npos : eq - at));
            if (eq == std::string_view::npos) break;
            at = eq + 1;
        }
        const std::string_view name = fields[0];
        const auto size = fields.size() == 3 ? Count(fields[2]) : std::nullopt;
        // The size is tested first because it is empty unless there are exactly three fields; only
        // then may fields[1] be read.
        if (!size || !IsDigest(fields[1]) || !NameProblem(name).empty()) {
            // A page that is not a list has a bad line per line: name the first few only.
            if (++invalid <= kLoggedInvalidLines) Log::Info("Invalid file info: {0}", Excerpt(name));
            continue;
        }
        FileVersion entry;
        entry.Name = std::string(name);
        entry.Url = std::string(hostUrl) + "/" + entry.Name;
        entry.MD5 = Lower(fields[1]);
        entry.Size = *size;
        if (!out.Add(std::move(entry))) Log::Warning("Repeated file info: {0}; the first entry is kept", Excerpt(name));
    }
    // With 25 invalid lines, 20 are named above and this line reports 5 more.
    if (invalid > kLoggedInvalidLines) {
        Log::Info("Invalid file info: {0} more lines skipped", invalid - kLoggedInvalidLines);
    }
    return out;
}

engine::Routine FileVersionList::Prepare() {
    // Holds the object across the suspensions below if a shared_ptr owns it. If none does, the
    // lock yields null without throwing and the caller has to keep the object alive.
    const auto keep = weak_from_this().lock();
    // The host goes into the Url fields alone; the comparison later reads just the digests of the
    // packaged entries.
    const std::string host = GameVersion::VersionHostUrl().value_or("");
    try {
        InApp = parse(host, ResMgr::LoadAndUnzipInAppFile(versionListPath()));
    } catch (const std::exception& e) {
        // Without the package's list every file counts as missing: slower, still correct.
        Log::Error("Cannot read the package's version list {0}: {1}", versionListPath(), e.what());
        InApp = {};
    }
    // The order matters: the comparison needs both InApp and Remote.
    co_await syncRemote();
    co_await genDownloadList();
}

// Has no limit on attempts and returns once a list with at least one valid entry is stored. Each
// failure switches to the next CDN and waits a second.
engine::Routine FileVersionList::syncRemote() {
    const bool pre = CompareHotUpdatedFiles;
    for (;;) {
        HULoading::SetLoadingTip("下载版本信息文件");
        LossTrack::Add(pre ? LossReason::download_pre_hotupdate_version_list : LossReason::download_version_list, "1");
        // Asked for again on each attempt, so that a switch of the CDN can take effect.
        const auto url = GameVersion::VersionListUrl();
        std::string error;
        if (!url) {
            error = "no content host address (configuration or remote version missing)";
        } else {
            auto request = engine::WebRequest::Get(*url);
            request->SetTimeout(10);
            request->SetMaxBodyBytes(kVersionListLimit);
            co_await request->SendWebRequest();
            if (request->result() != engine::WebRequest::Result::Success) {
                error = request->error();
            } else {
                LossTrack::Add(pre ? LossReason::parse_pre_hotupdate_version_list : LossReason::parse_version_list, "1");
                try {
                    std::string text = InflateRemoteVersionList(request->text());
                    HULoading::SetLoadingTip("解析版本信息文件");
                    FileVersionMap remote = parse(GameVersion::VersionHostUrl().value_or(""), text);
                    // Content may shrink, but not to nothing: that is a page that is not a list.
                    if (remote.empty()) throw RemoteVersionListError(NoValidEntry(text));
                    // The members are set only after the text has been inflated, parsed and found
                    // not empty, so a failed attempt leaves them as they were.
                    Remote = std::move(remote);
                    RemoteVersionListContent = std::move(text);
                    co_return;
                } catch (const RemoteVersionListError& e) {
                    error = e.what();
                }
            }
        }
        // Reached on failure alone, since success returns above.
        Log::Error("Get remote version list failed: {0} {1}", url.value_or("null"), error);
        GateConfig::UseNextCDN();
        LossTrack::Add(pre ? LossReason::download_pre_hotupdate_version_list_error : LossReason::download_version_list_error,
                       "1");
        co_await engine::WaitForSecondsRealtime(1);
    }
}

// Checks one copy per remote entry, the first found: the one in the download folder, then, when
// comparing hot-updated files, the one in the document root, and last the package's list. That
// copy alone decides, so a stale staged file is fetched again even if the package holds the right
// one.
engine::Routine FileVersionList::genDownloadList() {
    LossTrack::Add(CompareHotUpdatedFiles ? LossReason::generate_pre_hotupdate_download_list
                                          : LossReason::generate_download_list,
                   "1");
    const int32_t total = static_cast<int32_t>(Remote.size());
    int32_t k = 0;
    // The routine suspends inside this loop, so Remote must not change until it ends.
    for (const FileVersion& remote : Remote) {
        HULoading::SetFileCheckPercent(k, total);
        // Hashing is spread over frames to keep the screen alive. The wait also comes before the
        // first entry, as 0 % CheckPerFrame is 0.
        if (k % CheckPerFrame == 0) co_await engine::WaitForNextFrame();
        ++k;
        const std::string staged = downloadDir.empty() ? remote.Name : downloadDir + "/" + remote.Name;
        bool needed;
        std::string digest = DocumentMD5(staged);
        if (!digest.empty()) {
            needed = digest != remote.MD5;
            // A file already staged and correct needs no download but still belongs to the full
            // set, so AllDownloadFiles can hold more than NeedDownloadFiles.
            if (!needed && staged.starts_with("PreHotUpdate/")) AllDownloadFiles.push_back(remote);
        } else if (CompareHotUpdatedFiles && !downloadDir.empty() && !(digest = DocumentMD5(remote.Name)).empty()) {
            needed = digest != remote.MD5;
        } else {
            const FileVersion* packaged = InApp.Find(remote.Name);
            // A file that the package does not list counts as needed, just like one with another
            // digest.
            needed = !packaged || packaged->MD5 != remote.MD5;
        }
        if (needed) {
            NeedDownloadFiles.push_back(remote);
            AllDownloadFiles.push_back(remote);
        }
    }
}

// Expects a positive maxDownloadTasks: with no slots nothing would start and a queue with files in
// it would never drain.
engine::Routine FileVersionList::Download(ProgressHandler onProgress, FinishHandler onFinish, int32_t maxDownloadTasks) {
    const auto keep = weak_from_this().lock();
    const bool pre = CompareHotUpdatedFiles;
    HULoading::SetLoadingTip("下载资源文件");
    LossTrack::Add(pre ? LossReason::pre_hot_update_resource_update_begin : LossReason::resource_update_begin, "1");
    // The list is copied into the downloader, so NeedDownloadFiles still holds the full set
    // afterwards.
    auto downloader = std::make_shared<Downloader>(maxDownloadTasks, NeedDownloadFiles, std::move(onProgress), downloadDir);
    // Failed transfers are retried inside this wait. Files refused for their path are not, so
    // onFinish marks the end of the run rather than proof that each file is in place.
    co_await downloader->Start(false);
    LossTrack::Add(pre ? LossReason::pre_hot_update_resource_update_end : LossReason::resource_update_end, "1");
    if (onFinish) onFinish();
}

}  // namespace rook
