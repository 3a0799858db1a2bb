#include "update/Downloader.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "app/AppSettings.h"
#include "app/Main.h"
#include "platform/engine/time/Time.h"
#include "platform/engine/time/Wait.h"
#include "resources/KResourceModule.h"
#include "update/DownloadTask.h"
#include "update/FileVersionList.h"
#include "util/Log.h"

namespace rook {
namespace {

// Runs a callback that scripts may have given; its failure must not stall the downloader.
template <class F, class... A>
void Call(const char* what, const F& callback, A&&... args) {
    if (!callback) return;
    try {
        callback(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Log::Error("Downloader {0} callback failed: {1}", what, e.what());
    }
}

}  // namespace

Downloader::Downloader(int32_t maxDownload, std::string writePrefix)
    : MaxDownload(maxDownload), WritePrefix(std::move(writePrefix)) {}

Downloader::Downloader(int32_t maxDownload, std::vector<FileVersion> files, ProgressCallback progress,
                       std::string writePrefix)
    : MaxDownload(maxDownload),
      Files(std::move(files)),
      WritePrefix(std::move(writePrefix)),
      TotalCount(static_cast<int32_t>(Files.size())),
      Progress(std::move(progress)) {}

void Downloader::AddTask(const FileVersion& fileVersion) {
    Files.push_back(fileVersion);
    if (fileVersion.Priority > 0) {
        std::stable_sort(Files.begin(), Files.end(),
                         [](const FileVersion& a, const FileVersion& b) { return a.Priority < b.Priority; });
    }
    ++TotalCount;
    TotalSize += fileVersion.Size;
}

void Downloader::NotifyProgress() { Call("Progress", Progress, shared_from_this()); }

engine::Routine Downloader::Start(bool isDaemon) {
    const auto self = shared_from_this();
    for (;;) {
        // A pass over the queued files; a retry pass is a new one over the failed files.
        TotalCount = static_cast<int32_t>(Files.size());
        FinishedCount = 0;
        for (const FileVersion& file : Files) TotalSize += file.Size;
        downloading = 0;
        auto failed = std::make_shared<std::vector<FileVersion>>();
        for (;;) {
            if (Files.empty() && downloading == 0) {
                if (isDaemon) {
                    co_await engine::WaitForSecondsRealtime(1);
                } else {
                    if (TotalCount == FinishedCount) co_return;
                    Log::Warning("UpdateRes not complete! remaining: {0}", TotalCount - FinishedCount);
                    if (failed->empty()) co_return;
                    Files = std::move(*failed);
                    co_await engine::WaitForSecondsRealtime(1);
                    break;
                }
            }
            Log::Warning("Files.Count: {0}", Files.size());
            Log::Warning("downloading: {0}", downloading);
            Log::Warning("MaxDownload: {0}", MaxDownload);
            StartQueued(failed);
            co_await engine::WaitForNextFrame();
        }
    }
}

void Downloader::StartQueued(const std::shared_ptr<std::vector<FileVersion>>& failed) {
    // One start a frame unless the package lets more go at once: a start per frame caps many
    // small files at the frame rate, whatever MaxDownload is.
    const int32_t perFrame = AppSettings::Current().downloadStartsPerFrame;
    if (startFrame_ != engine::Time::frameCount()) {
        startFrame_ = engine::Time::frameCount();
        startsInFrame_ = 0;
    }
    size_t starts = downloading < MaxDownload ? static_cast<size_t>(MaxDownload - downloading) : 0;
    if (perFrame > 0) starts = std::min(starts, static_cast<size_t>(std::max(perFrame - startsInFrame_, 0)));
    starts = std::min(starts, Files.size());
    if (starts == 0) return;
    // Taken out of the queue in one step: a long queue is not shifted once a file.
    std::vector<FileVersion> next(std::make_move_iterator(Files.begin()),
                                  std::make_move_iterator(Files.begin() + static_cast<std::ptrdiff_t>(starts)));
    Files.erase(Files.begin(), Files.begin() + static_cast<std::ptrdiff_t>(starts));
    startsInFrame_ += static_cast<int32_t>(starts);
    for (FileVersion& file : next) {
        ++downloading;
        Main::RoutineHost().StartCoroutine(downloadFile(std::move(file), failed));
    }
}

engine::Routine Downloader::downloadFile(FileVersion file, std::shared_ptr<std::vector<FileVersion>> failed) {
    const auto self = shared_from_this();
    std::string problem = FileVersionList::PathProblem(file.Name);
    if (problem.empty() && !WritePrefix.empty()) {
        if (std::string prefix = FileVersionList::PathProblem(WritePrefix); !prefix.empty())
            problem = "the write prefix is refused: " + prefix;
    }
    if (!problem.empty()) {
        // Never retried: no pass could make the path acceptable.
        --downloading;
        Log::Error("UpdateRes failed: {0} err: refused the path: {1}", file.Name, problem);
        NotifyProgress();
        co_return;
    }
    const std::string target =
        KResourceModule::DocumentPath() + (WritePrefix.empty() ? "" : WritePrefix + "/") + file.Name;
    Log::Info("downloadFile: {0} ", target);
    auto task = std::make_shared<DownloadTask>(file, target);
    const std::string name = file.Name;
    const int64_t size = file.Size;
    // A named handler: GCC mishandles lambda temporaries inside co_await expressions.
    DownloadTask::ProgressCallback onBytes = [this, &task, name, size](int64_t increment) {
        NotifyProgress();
        const float fraction = size > 0 ? static_cast<float>(static_cast<double>(task->DownloadedSize) / size) : 1.0f;
        Call("onFileProgress", onFileProgress, name, fraction);
        FinishedSize += increment;
    };
    co_await task->Start(onBytes);
    --downloading;
    if (task->Success) {
        ++FinishedCount;
        NotifyProgress();
        Call("onFileDownloaded", onFileDownloaded, name);
    } else {
        FinishedSize -= task->DownloadedSize;
        NotifyProgress();
        failed->push_back(std::move(file));
        Log::Info("UpdateRes failed: {0} err: {1}", name, task->Error);
    }
    // With more than one start a frame the slot is handed on at once, so it takes a file a
    // frame instead of waiting for the scheduler's next turn.
    if (AppSettings::Current().downloadStartsPerFrame != 1) StartQueued(failed);
}

}  // namespace rook
