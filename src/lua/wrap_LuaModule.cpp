// LuaModule for scripts: LuaModule.Instance:Import("UI/Login"), CreateByNew, ReCreate.

#include <string>

#include "lua/LuaModule.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

ROOK_SCRIPT_FACE(LuaModule) {
    using rook::LuaModule;
    using rook::lua::LuaRef;

    rook::lua::ClassBuilder<LuaModule>(env, "LuaModule")
        .StaticProperty("Instance", [] { return &LuaModule::Instance(); })
        .Function("ReCreate", &LuaModule::ReCreate)
        .Method("ClearAllCache", &LuaModule::ClearAllCache)
        .Method("Import", [](LuaModule& m, const std::string& fileName) { return m.Import(fileName); })
        .Method("CallScript", [](LuaModule& m, const std::string& path) { return m.CallScript(path); })
        .Method("CreateByNew", [](LuaModule& m, const std::string& luaPath, const LuaRef& target) {
            return m.CreateByNew(luaPath, target);
        });
}
