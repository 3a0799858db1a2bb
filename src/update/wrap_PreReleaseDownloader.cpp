// PreReleaseDownloader for scripts: PreReleaseDownloader(versionText or nil), the cache's
// state (the lists by name read as tables keyed by name, nil where absent), the decisions,
// and the routines, which start on the launcher and return at once.

#include <memory>
#include <optional>
#include <string>

#include "app/Main.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/Downloader.h"
#include "update/PreReleaseDownloader.h"

namespace {

using rook::FileVersion;
using rook::FileVersionMap;
using Map = std::optional<std::map<std::string, FileVersion>>;

Map ToMap(const std::optional<FileVersionMap>& list) {
    if (!list) return std::nullopt;
    return list->ToMap();
}

}  // namespace

ROOK_SCRIPT_FACE(PreReleaseDownloader) {
    using rook::PreReleaseDownloader;
    using Self = std::shared_ptr<PreReleaseDownloader>;
    auto start = [](rook::engine::Routine routine) { rook::Main::RoutineHost().StartCoroutine(std::move(routine)); };
    rook::lua::ClassBuilder<PreReleaseDownloader>(env, "PreReleaseDownloader")
        .Constructor([](std::optional<std::string> remoteVersion) {
            return std::make_shared<PreReleaseDownloader>(remoteVersion);
        })
        .StaticField("DirName", &PreReleaseDownloader::DirName)
        .StaticProperty("DirPath", &PreReleaseDownloader::DirPath)
        .StaticField("VersionFilePath", &PreReleaseDownloader::VersionFilePath)
        .StaticField("VersionListPath", &PreReleaseDownloader::VersionListPath)
        .StaticField("CheckPerFrame", &PreReleaseDownloader::CheckPerFrame)
        .Field("RemoteVersion", &PreReleaseDownloader::RemoteVersion)
        .Field("LocalVersion", &PreReleaseDownloader::LocalVersion)
        .Property("Local", [](const PreReleaseDownloader& d) { return ToMap(d.Local); })
        .Property("InApp", [](const PreReleaseDownloader& d) { return d.InApp.ToMap(); })
        .Property("Remote", [](const PreReleaseDownloader& d) { return ToMap(d.Remote); })
        .Field("RemoteVersionListContent", &PreReleaseDownloader::RemoteVersionListContent)
        .Field("NeedDownloadFiles", &PreReleaseDownloader::NeedDownloadFiles)
        .Property("IsCurrentVersionFinished", &PreReleaseDownloader::IsCurrentVersionFinished)
        .Method("VersionHostUrl", &PreReleaseDownloader::VersionHostUrl)
        .Method("VersionListUrl", &PreReleaseDownloader::VersionListUrl)
        .Method("NeedDownloadPreRelease", &PreReleaseDownloader::NeedDownloadPreRelease)
        .Method("NeedTransfer", &PreReleaseDownloader::NeedTransfer)
        .Method("DelOldData", &PreReleaseDownloader::DelOldData)
        .Method("SetLocalVersion",
                [](PreReleaseDownloader&, const std::string& content) { PreReleaseDownloader::SetLocalVersion(content); })
        .Method("SetLocalVersionList",
                [](PreReleaseDownloader&, const std::string& content) {
                    PreReleaseDownloader::SetLocalVersionList(content);
                })
        .Method("GetAllFilesToTransfer", [](PreReleaseDownloader&) { return PreReleaseDownloader::GetAllFilesToTransfer(); })
        .Method("DownloadPreRelease", [start](const Self& self) { start(self->DownloadPreRelease()); })
        .Method("DoTransfer", [start](const Self& self) { start(self->DoTransfer()); })
        .Method("Prepare", [start](const Self& self) { start(self->Prepare()); })
        .Method("Download",
                [start](const Self& self, PreReleaseDownloader::ProgressHandler onProgress,
                        PreReleaseDownloader::FinishHandler onFinish, int32_t maxDownloadTasks) {
                    start(self->Download(std::move(onProgress), std::move(onFinish), maxDownloadTasks));
                })
        .Function("ClearCacheDir", &PreReleaseDownloader::ClearCacheDir)
        .Function("parse", [](const std::string& hostUrl, const std::string& content) {
            return PreReleaseDownloader::parse(hostUrl, content).ToMap();
        });
}
