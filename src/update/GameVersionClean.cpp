// GameVersion's removal of stale downloaded content and its resets of the recorded update.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/LossTrack.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "update/FileVersionList.h"
#include "update/GameVersion.h"
#include "update/PreReleaseDownloader.h"
#include "update/Version.h"
#include "util/Log.h"
#include "util/Utf8.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

// Strips whitespace from both ends and leaves any inside; a text of nothing but whitespace gives
// an empty string. For " 1.2.3\r\n" the first kept position is 1 and the last is 5, so 5
// characters from position 1 remain: "1.2.3".
std::string Trim(const std::string& text) {
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Removal goes on past a file that cannot be deleted: the next check tries again.
void Remove(const fs::path& path, bool recursive) {
    // With an error code these calls report failure instead of throwing. A path that does not
    // exist is no error, so cleaning twice logs nothing.
    std::error_code ec;
    if (recursive) fs::remove_all(path, ec);
    else fs::remove(path, ec);
    if (ec) Log::Error("Cannot delete {0}: {1}", path.string(), ec.message());
}

void RemoveDocumentList() {
    Remove(KResourceModule::DocumentPath() + FileVersionList::versionListPath(), false);
}

}  // namespace

// Compares the package version with the one recorded in the document root. An equal record leaves
// the downloaded content alone, and a different one removes it.
void GameVersion::checkDelOldRes() {
    LocalVersion = Version::GetLocalVersion();
    InAppVersion = Version::GetInAppVersion();
    const std::string path = KResourceModule::DocumentPath() + std::string(Version::TransferedVersionFileName);
    std::error_code ec;
    // Without a record there is nothing to compare, so the versions are written and no content is
    // deleted.
    if (!fs::is_regular_file(path, ec)) {
        setTransferVersion();
        return;
    }
    const std::string installed = Utf8::Sanitize(KResourceModule::ReadAllBytes(path));
    const std::string package = ResMgr::GetPackageVersion();
    Log::Info("CheckDelOldRes inAppVersion: {0}, installedVersion: {1}", package, installed);
    // Both sides are trimmed because the texts can differ in whitespace alone: a record " 1.1.0 "
    // matches a package text "1.1.0\n".
    if (Trim(installed) == Trim(package)) return;
    LossTrack::Add(LossReason::resource_decompression1_begin, "1");
    CleanHotUpdateRes();
    LossTrack::Add(LossReason::resource_decompression1_end, "1");
}

void GameVersion::CleanHotUpdateRes() {
    // The document content goes out of use first, so that a run killed halfway through never
    // reads half-removed content; "transfered_version.txt" is written last, so it repeats.
    SetLocalVersion(ResMgr::GetPackageVersion());
    RemoveDocumentList();
    const fs::path bundles = KResourceModule::DocumentPath() + KResourceModule::BundlesPathRelative();
    std::error_code ec;
    if (fs::is_directory(bundles, ec)) {
        // The paths are collected first and deleted afterwards, because changing a directory
        // during its iteration leaves it unspecified which entries the iterator still visits.
        std::vector<fs::path> folders, files;
        for (fs::directory_iterator it(bundles, ec), end; !ec && it != end; it.increment(ec)) {
            // The link itself is examined, not its target, so a link to a folder lands among the
            // files and only the link is removed.
            const fs::file_status status = it->symlink_status(ec);
            if (fs::is_directory(status)) folders.push_back(it->path());
            else files.push_back(it->path());
        }
        if (ec) Log::Error("Cannot list {0}: {1}", bundles.string(), ec.message());
        for (const fs::path& folder : folders) {
            // This folder survives a package change, with everything in it.
            if (folder.filename() != "dynamicres") Remove(folder, true);
        }
        for (const fs::path& file : files) Remove(file, false);
    }
    Remove(KResourceModule::DocumentPath() + "PreHotUpdate", true);
    PreReleaseDownloader::ClearCacheDir();
    setTransferVersion();
}

// The package version is read before either write, so an exception from that read leaves both
// records as they were. The transfer record gets the trimmed text, "version.txt" the text
// unchanged.
void GameVersion::setTransferVersion() {
    const std::string inApp = ResMgr::GetPackageVersion();
    ResMgr::WriteDocFile(Version::TransferedVersionFileName, Trim(inApp));
    SetLocalVersion(inApp);
}

// Resets the records only: downloaded bundles stay on disk. A list that is already gone is
// accepted, but one that cannot be deleted throws, unlike the logged failures of Remove.
void GameVersion::CleanHotUpdateStatus() {
    setTransferVersion();
    const std::string list = KResourceModule::DocumentPath() + FileVersionList::versionListPath();
    std::error_code ec;
    if (fs::remove(list, ec)) Log::Info("CleanHotUpdateStatus: removed {0}", list);
    if (ec) throw FileError("CleanHotUpdateStatus: cannot delete " + list + ": " + ec.message());
}

}  // namespace rook
