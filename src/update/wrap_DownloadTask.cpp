// DownloadTask for scripts: DownloadTask(fileVersion, writeTo), its fields, Start(progress)
// (started on the launcher, returns at once), and the class-level WriteFile and CheckFile.

#include <memory>
#include <string>

#include "app/Main.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/DownloadTask.h"

ROOK_SCRIPT_FACE(DownloadTask) {
    using rook::DownloadTask;
    using rook::FileVersion;
    rook::lua::ClassBuilder<DownloadTask>(env, "DownloadTask")
        .Constructor([](FileVersion remoteFile, std::string writeTo) {
            return std::make_shared<DownloadTask>(std::move(remoteFile), std::move(writeTo));
        })
        .Field("RemoteFile", &DownloadTask::RemoteFile)
        .Field("WriteTo", &DownloadTask::WriteTo)
        .Field("DownloadedSize", &DownloadTask::DownloadedSize)
        .Field("Success", &DownloadTask::Success)
        .Field("Error", &DownloadTask::Error)
        .Method("Start",
                [](const std::shared_ptr<DownloadTask>& self, DownloadTask::ProgressCallback progress) {
                    rook::Main::RoutineHost().StartCoroutine(self->Start(std::move(progress)));
                })
        .Function("WriteFile", &DownloadTask::WriteFile)
        .Function("CheckFile", &DownloadTask::CheckFile);
}
