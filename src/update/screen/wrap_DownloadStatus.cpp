// DownloadStatus for scripts: the running hot update's files and bytes, read-only (the
// download writes them).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/DownloadStatus.h"

ROOK_SCRIPT_FACE(DownloadStatus) {
    using rook::DownloadStatus;
    rook::lua::ClassBuilder<DownloadStatus>(env, "DownloadStatus")
        .StaticProperty("Active", [] { return DownloadStatus::Active; })
        .StaticProperty("FinishedCount", [] { return DownloadStatus::FinishedCount; })
        .StaticProperty("TotalCount", [] { return DownloadStatus::TotalCount; })
        .StaticProperty("FinishedSize", [] { return DownloadStatus::FinishedSize; })
        .StaticProperty("TotalSize", [] { return DownloadStatus::TotalSize; });
}
