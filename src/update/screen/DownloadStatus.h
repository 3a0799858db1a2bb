#pragma once
// The figures of the hot update's download as it runs, for whoever shows them beside the
// hot-update screen (the screen itself shows a percentage or sizes only): files and bytes done
// and in all. Main thread only.

#include <cstdint>

namespace rook {

class Downloader;

class DownloadStatus {
public:
    // A download is under way: reported and not yet ended.
    static inline bool Active = false;
    static inline int32_t FinishedCount = 0;
    static inline int32_t TotalCount = 0;
    static inline int64_t FinishedSize = 0;
    static inline int64_t TotalSize = 0;

    // The downloader's figures, on each of its progress reports.
    static void Report(const Downloader& downloader);
    // The download ended, however it went; the figures stay for a last look.
    static void End() { Active = false; }
};

}  // namespace rook
