#pragma once
// The batch downloader: fetches a set of content files into the document root (or a folder
// under it), several at a time but at most one new one per frame (or as many as the package's
// "downloadStartsPerFrame" lets go, docs/formats.md), checks each file's digest,
// and retries the failed ones one second after a pass has ended until all are in place. As a
// daemon it stays alive and takes files added at any time.
//
// A downloader lives in a std::shared_ptr: its per-file routines run on the launcher
// (Main::RoutineHost) and keep it alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/time/Routine.h"
#include "update/FileVersion.h"

namespace rook {

class Downloader : public std::enable_shared_from_this<Downloader> {
public:
    using ProgressCallback = std::function<void(const std::shared_ptr<Downloader>&)>;
    using FileCallback = std::function<void(const std::string& name)>;
    using FileProgressCallback = std::function<void(const std::string& name, float fraction)>;

    int32_t MaxDownload = 0;
    // Files not yet started.
    std::vector<FileVersion> Files;
    // Folder under the document root written into; "" for the root itself.
    std::string WritePrefix;
    // Files of the current pass, and those of it finished and verified.
    int32_t TotalCount = 0;
    int32_t FinishedCount = 0;
    // Bytes expected: grows with every pass and AddTask, never reset.
    int64_t TotalSize = 0;
    // Bytes received, minus those of failed files.
    int64_t FinishedSize = 0;
    // Files in flight.
    int32_t downloading = 0;
    ProgressCallback Progress;
    FileCallback onFileDownloaded;
    FileProgressCallback onFileProgress;

    // Daemon use: an empty queue.
    Downloader(int32_t maxDownload, std::string writePrefix);
    Downloader(int32_t maxDownload, std::vector<FileVersion> files, ProgressCallback progress, std::string writePrefix);

    void OnFileDowloaded(FileCallback callback) { onFileDownloaded = std::move(callback); }
    void OnFileProgress(FileProgressCallback callback) { onFileProgress = std::move(callback); }
    // Queues the file; a positive Priority sorts the queue by ascending priority.
    void AddTask(const FileVersion& fileVersion);
    void SetMaxDownload(int32_t maxDownload) { MaxDownload = maxDownload; }

    // Runs passes until every file is in place (a daemon: for ever).
    engine::Routine Start(bool isDaemon);

private:
    engine::Routine downloadFile(FileVersion file, std::shared_ptr<std::vector<FileVersion>> failed);
    // Starts queued files while there are free slots and this frame's starts allow.
    void StartQueued(const std::shared_ptr<std::vector<FileVersion>>& failed);
    // Script callbacks may fail; a failure is logged and the transfer goes on.
    void NotifyProgress();

    int startFrame_ = -1;  // the frame startsInFrame_ counts
    int32_t startsInFrame_ = 0;
};

}  // namespace rook
