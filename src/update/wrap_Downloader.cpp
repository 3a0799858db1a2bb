// Downloader for scripts: Downloader(maxDownload, writePrefix) for daemon use, or
// Downloader(maxDownload, files, progress, writePrefix); every field reads and writes as a
// field. Start(isDaemon) starts the routine on the launcher and returns at once.

#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/Downloader.h"

ROOK_SCRIPT_FACE(Downloader) {
    using rook::Downloader;
    using rook::FileVersion;
    rook::lua::ClassBuilder<Downloader>(env, "Downloader")
        .Constructor([](int32_t maxDownload, std::string writePrefix) {
            return std::make_shared<Downloader>(maxDownload, std::move(writePrefix));
        })
        .Constructor([](int32_t maxDownload, std::vector<FileVersion> files, Downloader::ProgressCallback progress,
                        std::string writePrefix) {
            return std::make_shared<Downloader>(maxDownload, std::move(files), std::move(progress),
                                                std::move(writePrefix));
        })
        .Field("MaxDownload", &Downloader::MaxDownload)
        .Field("Files", &Downloader::Files)
        .Field("WritePrefix", &Downloader::WritePrefix)
        .Field("TotalCount", &Downloader::TotalCount)
        .Field("FinishedCount", &Downloader::FinishedCount)
        .Field("TotalSize", &Downloader::TotalSize)
        .Field("FinishedSize", &Downloader::FinishedSize)
        .Field("downloading", &Downloader::downloading)
        .Field("Progress", &Downloader::Progress)
        .Field("onFileDownloaded", &Downloader::onFileDownloaded)
        .Field("onFileProgress", &Downloader::onFileProgress)
        .Method("OnFileDowloaded", &Downloader::OnFileDowloaded)
        .Method("OnFileProgress", &Downloader::OnFileProgress)
        .Method("AddTask", &Downloader::AddTask)
        .Method("SetMaxDownload", &Downloader::SetMaxDownload)
        .Method("Start", [](const std::shared_ptr<Downloader>& self, bool isDaemon) {
            rook::Main::RoutineHost().StartCoroutine(self->Start(isDaemon));
        });
}
