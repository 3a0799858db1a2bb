#pragma once
// One file of the batch downloader: an HTTP GET streamed into a temporary file beside the
// target, reported in byte increments as it arrives, and moved over the target only once its
// digest matches the version list, so a partial or wrong download never replaces a good file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "update/FileVersion.h"

namespace rook {

class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
public:
    using ProgressCallback = std::function<void(int64_t increment)>;

    // The temporary file's suffix; such files are never content.
    static constexpr std::string_view TempSuffix = ".rook-download";
    // A transfer that receives nothing for this long fails (and is fetched again by the next
    // pass); class-wide, so a test or a tool can shorten it.
    static inline int StallSeconds = 60;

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

    // Replaces `writeTo` atomically by `data` (making folders) when `data` has the digest
    // `md5`, then checks the file as CheckFile does; a mismatch leaves the old file.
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
    // Compares with `md5` and logs a failure under the name `shown`, as CheckFile does; the
    // failure's text, "" when the digest matches.
    static std::string Judge(const Digest& digest, const std::string& shown, const std::string& md5);

    std::string temp_;
};

}  // namespace rook
