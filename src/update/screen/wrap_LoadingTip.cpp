// LoadingTip for scripts: the language table, the tips (read before first use they are
// empty) and the lookup.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/screen/LoadingTip.h"

ROOK_SCRIPT_FACE(LoadingTip) {
    using rook::LoadingTip;
    rook::lua::ClassBuilder<LoadingTip>(env, "LoadingTip")
        .StaticField("languages", &LoadingTip::languages)
        .StaticField("tips", &LoadingTip::tips)
        .Function("GetTip", &LoadingTip::GetTip);
}
