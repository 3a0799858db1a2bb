// FileVersionList for scripts. The lists by name (InApp, Remote, parse) read as tables keyed
// by name; the lists of files as arrays. Prepare and Download start their routine on the
// launcher and return at once.

#include <memory>
#include <string>

#include "app/Main.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/Downloader.h"
#include "update/FileVersionList.h"

ROOK_SCRIPT_FACE(FileVersionList) {
    using rook::FileVersionList;
    using List = std::shared_ptr<FileVersionList>;
    rook::lua::ClassBuilder<FileVersionList>(env, "FileVersionList")
        .Constructor<std::string, bool>()
        .Property("InApp", [](const FileVersionList& l) { return l.InApp.ToMap(); })
        .Property("Remote", [](const FileVersionList& l) { return l.Remote.ToMap(); })
        .Field("RemoteVersionListContent", &FileVersionList::RemoteVersionListContent)
        .Field("NeedDownloadFiles", &FileVersionList::NeedDownloadFiles)
        .Field("AllDownloadFiles", &FileVersionList::AllDownloadFiles)
        .Field("CompareHotUpdatedFiles", &FileVersionList::CompareHotUpdatedFiles)
        .Field("downloadDir", &FileVersionList::downloadDir)
        .StaticField("CheckPerFrame", &FileVersionList::CheckPerFrame)
        .Method("Prepare", [](const List& self) { rook::Main::RoutineHost().StartCoroutine(self->Prepare()); })
        .Method("Download",
                [](const List& self, FileVersionList::ProgressHandler onProgress, FileVersionList::FinishHandler onFinish,
                   int32_t maxDownloadTasks) {
                    rook::Main::RoutineHost().StartCoroutine(
                        self->Download(std::move(onProgress), std::move(onFinish), maxDownloadTasks));
                })
        .Function("parse",
                  [](const std::string& hostUrl, const std::string& content) {
                      return FileVersionList::parse(hostUrl, content).ToMap();
                  })
        .Function("versionListPath", &FileVersionList::versionListPath);
}
