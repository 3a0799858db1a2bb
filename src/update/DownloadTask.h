#pragma once
// One file of the batch downloader: an HTTP GET streamed into a temporary file beside the
// target, hashed and reported in byte increments as it arrives, and moved over the target only
// once its digest matches the version list and it is on disk, so a partial or wrong download
// never replaces a good file. The host may send no more than the size the list names, and no
// slower than MinimumRate.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/time/Routine.h"
#include "update/FileVersion.h"

namespace rook {

class BodyDigest;

class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
public:
    using ProgressCallback = std::function<void(int64_t increment)>;

    // The temporary file's suffix; such files are never content.
    static constexpr std::string_view TempSuffix = ".rook-download";
    // A transfer that receives less than MinimumRate bytes a second on average over RateWindow
    // seconds fails (and is fetched again by the next pass): a host that stalls or trickles
    // mid-body cannot hold a file for ever.
    static constexpr uint64_t MinimumRate = 1024;
    static constexpr int RateWindow = 60;
    // The window in use; class-wide, so a test or a tool can shorten it.
    static inline int RateWindowSeconds = RateWindow;

    FileVersion RemoteFile;
    // Full target path.
    std::string WriteTo;
    int64_t DownloadedSize = 0;
    bool Success = false;
    // Why the file failed; "" while it has not.
    std::string Error;

    DownloadTask(FileVersion remoteFile, std::string writeTo);
    DownloadTask(const DownloadTask&) = delete;
    DownloadTask& operator=(const DownloadTask&) = delete;
    // Removes the temporary file of a transfer that was stopped.
    ~DownloadTask();

    // Fetches the file. Increments are scaled to RemoteFile.Size, and whatever was not
    // reported yet is reported at the end, also for a failed file.
    engine::Routine Start(ProgressCallback progress);

    // Replaces `writeTo` atomically and durably by `data` (making folders) when `data` has the
    // digest `md5`, then checks the file as CheckFile does; a mismatch, or a write or flush that
    // fails, leaves the old file.
    static bool WriteFile(const std::string& writeTo, std::string_view data, const std::string& md5);
    // False, logged, when there is no file at `writeTo` or its digest is not `md5`.
    static bool CheckFile(const std::string& writeTo, const std::string& md5);

private:
    struct Digest {
        std::string md5;
        std::string problem;  // why there is no digest ("file not found", a read error)
    };
    // Safe on any thread: it logs nothing.
    static Digest DigestOf(const std::string& file);
    // The worker-thread job of a finished transfer: the digest of the body written, the file
    // checked to hold just that body, and once the digest matches `md5` the file flushed to
    // disk, so that it is durable before it is renamed into place.
    static Digest FinishAndFlush(BodyDigest& body, const std::string& file, const std::string& md5);
    // Compares with `md5` and logs a failure under the name `shown`, as CheckFile does; the
    // failure's text, "" when the digest matches.
    static std::string Judge(const Digest& digest, const std::string& shown, const std::string& md5);

    std::string temp_;
};

}  // namespace rook
