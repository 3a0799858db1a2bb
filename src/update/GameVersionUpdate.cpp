// GameVersion's steps that bring new content into the document root: the hot update, the
// staged pre-hot-update and its transfer, and the records of a finished update.
//
// Whatever moment a run is killed at, the next one completes the update: files arrive only
// through verified atomic replacements, and "version.txt" is written last.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/LossTrack.h"
#include "app/Main.h"
#include "platform/engine/Wait.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"
#include "update/DownloadTask.h"
#include "update/Downloader.h"
#include "update/FileVersionList.h"
#include "update/GameVersion.h"
#include "update/HULoading.h"
#include "update/PreReleaseDownloader.h"
#include "util/Log.h"
#include "util/Util.h"

namespace rook {
namespace {

// A staged transfer that keeps failing is retried this many times, then the recorded update
// is forgotten, so that the next check compares everything again.
constexpr int kNestedTransfers = 3;

bool MoveStaged(const FileVersion& file) {
    if (const std::string problem = FileVersionList::PathProblem(file.Name); !problem.empty()) {
        Log::Error("Staged file refused: {0}: {1}", file.Name, problem);
        return false;
    }
    std::optional<Util::Bytes> bytes;
    try {
        bytes = ResMgr::LoadFileBytes("PreHotUpdate/" + file.Name, true);
    } catch (const std::exception& e) {
        Log::Warning("Cannot read the staged file {0}: {1}", file.Name, e.what());
    }
    if (!bytes) return false;
    return DownloadTask::WriteFile(KResourceModule::DocumentPath() + file.Name, *bytes, file.MD5);
}

engine::Routine TransferStaged(std::string versionList, std::vector<FileVersion> files, int nested) {
    Log::Info("GameVersionList.TransferPreHotUpdateFiles");
    const int32_t total = static_cast<int32_t>(files.size());
    int32_t transferred = 0;
    std::vector<FileVersion> failed;
    LossTrack::Add(LossReason::transfer_pre_hotupdate_resource_file_begin, "1");
    for (const FileVersion& file : files) {
        if (MoveStaged(file)) ++transferred;
        else failed.push_back(file);
        HULoading::SetTransferPercent(transferred, total);
        if (transferred % 10 == 0) co_await engine::WaitForNextFrame();
    }
    if (transferred == total) {
        LossTrack::Add(LossReason::transfer_pre_hotupdate_resource_file_end, "1");
        std::error_code ec;
        std::filesystem::remove_all(KResourceModule::DocumentPath() + "PreHotUpdate", ec);
        if (ec) Log::Error("Cannot delete PreHotUpdate: {0}", ec.message());
        GameVersion::saveVersionInfo(versionList);
        GameVersion::finishUpdate();
        co_return;
    }
    Log::Warning("transfer files failed files: {0}", total - transferred);
    if (nested < kNestedTransfers) {
        co_await engine::WaitForSecondsRealtime(1);
        co_await TransferStaged(versionList, std::move(failed), nested + 1);
    } else {
        Log::Warning("transfer files gave up after {0} retries; the next check compares everything again",
                     kNestedTransfers);
    }
    GameVersion::CleanHotUpdateStatus();
}

// syncfs on the document root's file system; a failure only loses durability, never data.
void SyncDocumentRoot() {
    const int fd = ::open(KResourceModule::DocumentPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

}  // namespace

engine::Routine GameVersion::hotUpdate() {
    HULoading::SetLoadingTip("检测需要转移的文件");
    if (auto pre = PreDownloader; pre && RemoteVersion && pre->NeedTransfer(LocalVersion, *RemoteVersion)) {
        LossTrack::Add(LossReason::transfer_pre_release_resource_begin, "1");
        HULoading::SetLoadingTip("开始文件预转移");
        co_await pre->DoTransfer();
        LossTrack::Add(LossReason::transfer_pre_release_resource_end, "1");
    }
    HULoading::SetLoadingTip("开始热更新");
    auto list = std::make_shared<FileVersionList>("", false);
    co_await list->Prepare();
    // Named std::function handlers: GCC mishandles temporaries inside co_await expressions.
    FileVersionList::FinishHandler finish = [list] {
        HULoading::SetLoadingTip("保存版本信息");
        saveVersionInfo(list->RemoteVersionListContent);
        finishUpdate();
    };
    if (!list->NeedDownloadFiles.empty()) {
        Log::Info("download_files{0}", list->NeedDownloadFiles.size());
        FileVersionList::ProgressHandler progress = [](const std::shared_ptr<Downloader>& d) {
            const float percent =
                d->TotalSize > 0 ? static_cast<float>(static_cast<double>(d->FinishedSize) / d->TotalSize) : 0.0f;
            HULoading::SetLoadingPercent(percent, d->FinishedSize, d->TotalSize);
        };
        co_await list->Download(progress, finish, 5);
    } else {
        Log::Info("download_files is up to date");
        finish();
    }
}

engine::Routine GameVersion::preUpdate() {
    auto list = std::make_shared<FileVersionList>("PreHotUpdate", true);
    co_await list->Prepare();
    if (!list->NeedDownloadFiles.empty()) {
        // The player plays on the current content while the staging download runs.
        Main::RoutineHost().StartCoroutine(list->Download({}, {}, 5));
        processPreReleaseUpdateCheck();
        if (Main::Instance && !Main::Instance->destroyed()) Main::Instance->GotoGame();
        else Log::Warning("preUpdate: no launcher to enter the game");
    } else {
        Main::RoutineHost().StartCoroutine(transferPreHotUpdateFiles(list->RemoteVersionListContent, list->AllDownloadFiles));
    }
}

engine::Routine GameVersion::transferPreHotUpdateFiles(std::string versionList, std::vector<FileVersion> files) {
    co_await TransferStaged(std::move(versionList), std::move(files), 0);
}

void GameVersion::saveVersionInfo(const std::string& versionList) {
    if (!RemoteVersion) {
        Log::Error("saveVersionInfo: there is no target version to record");
        return;
    }
    SetLocalVersionList(versionList);
    // Downloaded files are renamed into place without a flush each; one flush of the document
    // root's file system here puts them all on disk before "version.txt" says they are there.
    SyncDocumentRoot();
    SetLocalVersion(RemoteVersion->String);
}

void GameVersion::SetLocalVersion(const std::string& content) {
    ResMgr::WriteDocFile(Version::VersionFileName, content);
}

void GameVersion::SetLocalVersionList(const std::string& content) {
    ResMgr::WriteDocFile(FileVersionList::versionListPath(), Util::Zip(content));
}

void GameVersion::finishUpdate() {
    if (Main::Instance && !Main::Instance->destroyed()) {
        Main::Instance->FinishHotUpdate();
    } else {
        Log::Warning("finishUpdate: no launcher; the update is in place and is used from the next start");
    }
}

}  // namespace rook
