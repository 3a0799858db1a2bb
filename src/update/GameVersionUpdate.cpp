// GameVersion's steps that bring new content into the document root: the hot update, the
// staged pre-hot-update and its transfer, and the records of a finished update.
//
// Whatever moment a run is killed at, the next one completes the update: files arrive only
// through verified atomic replacements, and "version.txt" is written last. Whatever moment
// the power goes at, the same holds: "version.txt" is written only after the folders holding
// the update's files are flushed, so it never names files the disk does not have.

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/LossTrack.h"
#include "app/Main.h"
#include "platform/engine/device/AtomicFile.h"
#include "platform/engine/time/IoActivity.h"
#include "platform/engine/time/Wait.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "update/DownloadTask.h"
#include "update/Downloader.h"
#include "update/FileVersionList.h"
#include "update/FolderFlush.h"
#include "update/GameVersion.h"
#include "update/screen/DownloadStatus.h"
#include "update/screen/HULoading.h"
#include "update/PreReleaseDownloader.h"
#include "util/Log.h"
#include "util/Util/Util.h"

namespace rook {
namespace {

// The records of a finished update: the folders holding the list's files are flushed, then the
// copy of the list and "version.txt" are written, each durably. Touches no state of the main
// thread, so that the hot update can run it on a worker. Answers what could not be flushed.
std::vector<std::string> WriteRecords(const std::string& root, const std::string& listPath,
                                      const std::string& versionList, const std::string& version) {
    std::vector<std::string> problems = FolderFlush::Flush(root, FolderFlush::ListedFolders(versionList));
    engine::AtomicFile::Write(root + listPath, Util::Zip(versionList));
    engine::AtomicFile::Write(root + std::string(Version::VersionFileName), version);
    return problems;
}

void ReportFlushProblems(const std::vector<std::string>& problems) {
    // Only durability is lost: the files are in place for this run and every later check.
    for (const std::string& problem : problems) Log::Warning("saveVersionInfo: {0}", problem);
}

// saveVersionInfo without holding the main thread: for a list of thousands of files the
// flushes and writes take a good part of a frame, so they run on a worker while frames go on.
engine::Routine RecordUpdate(std::string versionList) {
    if (!GameVersion::RemoteVersion) {
        Log::Error("saveVersionInfo: there is no target version to record");
        co_return;
    }
    // Disk I/O the road waits for: a fast run keeps real pace until it is done (IoActivity).
    engine::IoActivity::Flag writing;
    writing.Set(true);
    auto written = std::async(std::launch::async,
                              [root = KResourceModule::DocumentPath(), listPath = FileVersionList::versionListPath(),
                               list = std::move(versionList), version = GameVersion::RemoteVersion->String] {
                                  auto problems = WriteRecords(root, listPath, list, version);
                                  engine::IoActivity::Wake();
                                  return problems;
                              });
    while (written.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        co_await engine::WaitForNextFrame();
    ReportFlushProblems(written.get());
}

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
        co_await RecordUpdate(versionList);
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
    if (!list->NeedDownloadFiles.empty()) {
        Log::Info("download_files{0}", list->NeedDownloadFiles.size());
        FileVersionList::ProgressHandler progress = [](const std::shared_ptr<Downloader>& d) {
            const float percent =
                d->TotalSize > 0 ? static_cast<float>(static_cast<double>(d->FinishedSize) / d->TotalSize) : 0.0f;
            HULoading::SetLoadingPercent(percent, d->FinishedSize, d->TotalSize);
            DownloadStatus::Report(*d);
        };
        // Named std::function handlers: GCC mishandles temporaries inside co_await expressions.
        // There is no finish handler: the finish step follows here, where it can wait.
        FileVersionList::FinishHandler none;
        co_await list->Download(progress, none, 5);
        DownloadStatus::End();
    } else {
        Log::Info("download_files is up to date");
    }
    // The finish step.
    HULoading::SetLoadingTip("保存版本信息");
    co_await RecordUpdate(list->RemoteVersionListContent);
    finishUpdate();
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
    // SetLocalVersionList, then SetLocalVersion, with the folders of the list's files flushed
    // first: "version.txt" must not name files that a power loss can take back.
    ReportFlushProblems(WriteRecords(KResourceModule::DocumentPath(), FileVersionList::versionListPath(), versionList,
                                     RemoteVersion->String));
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
