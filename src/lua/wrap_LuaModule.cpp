// LuaModule for scripts: LuaModule.Instance:Import("UI/Login"), CreateByNew, ReCreate, and the
// script loader itself: CustomLoader("Net/Network") answers the chunk and the file path it was
// found under (the loader's renamed path), or nil and the path unchanged.

#include <optional>
#include <string>
#include <tuple>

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
        })
        .Method("CustomLoader", [](LuaModule&, std::string filepath) {
            std::optional<std::string> chunk = LuaModule::CustomLoader(filepath);
            return std::tuple<std::optional<std::string>, std::string>(std::move(chunk), std::move(filepath));
        });
}
