// GameVersion for scripts, continued: the operations that change the document root. The
// class itself is opened in wrap_GameVersion.cpp; this face adds its members to it.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/GameVersion.h"

ROOK_SCRIPT_FACE(GameVersionUpdate) {
    using rook::GameVersion;
    rook::lua::ClassBuilder<GameVersion>(env, "GameVersion")
        .Function("CleanHotUpdateRes", &GameVersion::CleanHotUpdateRes)
        .Function("SetLocalVersion", &GameVersion::SetLocalVersion)
        .Function("SetLocalVersionList", &GameVersion::SetLocalVersionList);
}
