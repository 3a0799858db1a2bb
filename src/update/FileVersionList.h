#pragma once
// One update run's version lists: the package's list, the target version's list fetched from
// the content host, and the files that must be downloaded to reach the target. A hot update
// compares against the document root and downloads straight into it; a pre-hot-update stages
// into "PreHotUpdate" and also remembers which staged files are complete already.
//
// Lists come from outside, so parse() keeps only entries whose name stays inside the content
// root; everything else is logged as an invalid line.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/time/Routine.h"
#include "update/FileVersion.h"

namespace rook {

class Downloader;

// Version-list entries by name, kept in list order.
class FileVersionMap {
public:
    // False, leaving the map as it was, when the name is taken.
    bool Add(FileVersion entry);
    const FileVersion* Find(std::string_view name) const;
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<FileVersion>::const_iterator begin() const { return entries_.begin(); }
    std::vector<FileVersion>::const_iterator end() const { return entries_.end(); }
    const std::vector<FileVersion>& entries() const { return entries_; }
    // For scripts: a table by name.
    std::map<std::string, FileVersion> ToMap() const;

private:
    std::vector<FileVersion> entries_;
    std::unordered_map<std::string, size_t> index_;
};

class FileVersionList : public std::enable_shared_from_this<FileVersionList> {
public:
    using ProgressHandler = std::function<void(const std::shared_ptr<Downloader>&)>;
    using FinishHandler = std::function<void()>;

    static constexpr int32_t CheckPerFrame = 40;

    FileVersionMap InApp;
    FileVersionMap Remote;
    std::string RemoteVersionListContent;
    std::vector<FileVersion> NeedDownloadFiles;
    // What the staging folder must hold in the end: the files to download plus those staged
    // complete already.
    std::vector<FileVersion> AllDownloadFiles;
    bool CompareHotUpdatedFiles = false;
    // Staging folder under the document root, "" for the root itself.
    std::string downloadDir;

    // ("", false) for a hot update, ("PreHotUpdate", true) for a pre-hot-update.
    FileVersionList(std::string downloadDir, bool compareHotUpdatedFiles);

    // Reads the package's list, fetches the target list (retrying every second, without
    // limit, switching hosts on production stages) and builds the download lists.
    engine::Routine Prepare();
    // Downloads NeedDownloadFiles into downloadDir and waits until every one is in place.
    // Either handler may be empty.
    engine::Routine Download(ProgressHandler onProgress, FinishHandler onFinish, int32_t maxDownloadTasks);

    // "name=md5=size" lines. Empty lines are skipped; a line that is not three fields, has a
    // name that would leave the content root or names a version file, a digest that is not
    // 32 hexadecimal digits or a size that is not a decimal count is logged as
    // "Invalid file info: " + name; a repeated name keeps its first entry.
    static FileVersionMap parse(std::string_view hostUrl, std::string_view content);
    // BundlesPathRelative + "version_list".
    static std::string versionListPath();
    // "" when `path` stays inside its folder: no absolute path, backslash, NUL, or empty, "."
    // or ".." segment; otherwise what is wrong with it.
    static std::string PathProblem(std::string_view path);
    // PathProblem, and a list must not name the updater's own files ("version.txt",
    // "transfered_version.txt", the version list) or staging folders.
    static std::string NameProblem(std::string_view name);
    // The digest of the document file at `relPath`, or "" when there is no readable file.
    static std::string DocumentMD5(const std::string& relPath);

    // The steps of Prepare: fetch the target list, then compare it with what the device has
    // (at most CheckPerFrame entries a frame).
    engine::Routine syncRemote();
    engine::Routine genDownloadList();
};

}  // namespace rook
