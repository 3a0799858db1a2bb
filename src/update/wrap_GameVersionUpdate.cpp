// GameVersion for scripts, continued: the operations that change the document root. The
// class itself is opened in wrap_GameVersion.cpp; this face adds its members to it.
// The update routines a script calls start on the launcher, where the update check starts
// them, so they outlive the script's frame and stop with the launcher.

#include <string>
#include <utility>
#include <vector>

#include "app/Main.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/GameVersion.h"

namespace {
void StartOnLauncher(rook::engine::Routine routine) { rook::Main::RoutineHost().StartCoroutine(std::move(routine)); }
}  // namespace

ROOK_SCRIPT_FACE(GameVersionUpdate) {
    using rook::GameVersion;
    rook::lua::ClassBuilder<GameVersion>(env, "GameVersion")
        .Function("CleanHotUpdateRes", &GameVersion::CleanHotUpdateRes)
        .Function("SetLocalVersion", &GameVersion::SetLocalVersion)
        .Function("SetLocalVersionList", &GameVersion::SetLocalVersionList)
        .Function("checkDelOldRes", &GameVersion::checkDelOldRes)
        .Function("saveVersionInfo", &GameVersion::saveVersionInfo)
        .Function("finishUpdate", &GameVersion::finishUpdate)
        .Function("hotUpdate", [] { StartOnLauncher(GameVersion::hotUpdate()); })
        .Function("preUpdate", [] { StartOnLauncher(GameVersion::preUpdate()); })
        .Function("transferPreHotUpdateFiles", [](std::string versionList, std::vector<rook::FileVersion> files) {
            StartOnLauncher(GameVersion::transferPreHotUpdateFiles(std::move(versionList), std::move(files)));
        });
}
