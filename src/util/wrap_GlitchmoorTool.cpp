// GlitchmoorTool for scripts: the process-wide instance and its start-up.

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "util/GlitchmoorTool.h"

using rook::GlitchmoorTool;

// Instance and VersionFileName are bound through getter functions, AppId to the static variable
// itself. Scripts call AppVersionLabel on the class with a dot, but InitGlitchmoorSDK and
// SetUserId with a colon on Instance.
ROOK_SCRIPT_FACE(GlitchmoorTool) {
    rook::lua::ClassBuilder<GlitchmoorTool>(env, "GlitchmoorTool")
        .StaticProperty("Instance", &GlitchmoorTool::Instance)
        .StaticField("AppId", &GlitchmoorTool::AppId)
        .StaticProperty("VersionFileName", [] { return GlitchmoorTool::VersionFileName; })
        .Function("AppVersionLabel", &GlitchmoorTool::AppVersionLabel)
        .Method("InitGlitchmoorSDK", &GlitchmoorTool::InitGlitchmoorSDK)
        .Method("SetUserId", &GlitchmoorTool::SetUserId);
}
