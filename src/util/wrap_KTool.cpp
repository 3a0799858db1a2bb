// KTool for scripts: KTool.HasWriteAccessToFolder(path).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "util/KTool.h"

// Bound at class level, so scripts call it with a dot and need no instance.
ROOK_SCRIPT_FACE(KTool) {
    rook::lua::ClassBuilder<rook::KTool>(env, "KTool").Function("HasWriteAccessToFolder", &rook::KTool::HasWriteAccessToFolder);
}
