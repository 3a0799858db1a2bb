#include "update/screen/DownloadStatus.h"

#include "update/Downloader.h"

namespace rook {

void DownloadStatus::Report(const Downloader& d) {
    FinishedCount = d.FinishedCount;
    TotalCount = d.TotalCount;
    FinishedSize = d.FinishedSize;
    TotalSize = d.TotalSize;
    Active = d.FinishedCount < d.TotalCount;
}

}  // namespace rook
