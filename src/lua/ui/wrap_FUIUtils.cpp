// FUIUtils for scripts. SetExtension takes the base type as the toolkit's class table
// (GComponent, GButton, GProgressBar) or its name.

#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/FUIUtils.h"

namespace {

rook::ui::ObjectType BaseType(const rook::lua::LuaRef& baseType) {
    static const std::pair<const char*, rook::ui::ObjectType> kTypes[] = {
        {"GComponent", rook::ui::ObjectType::Component},
        {"GButton", rook::ui::ObjectType::Button},
        {"GProgressBar", rook::ui::ObjectType::ProgressBar},
    };
    for (const auto& [name, type] : kTypes) {
        if (baseType.type() == LUA_TSTRING && baseType.As<std::string>() == name) return type;
        if (baseType.isTable()) {
            lua_State* L = baseType.state();
            rook::lua::StackGuard guard(L);
            baseType.Push(L);
            lua_getglobal(L, name);
            if (lua_rawequal(L, -1, -2)) return type;
        }
    }
    throw rook::lua::ConversionError("FUIUtils.SetExtension: the base type must be GComponent, GButton or GProgressBar");
}

}  // namespace

ROOK_SCRIPT_FACE(FUIUtils) {
    using rook::FUIUtils;
    rook::lua::ClassBuilder<FUIUtils>(env, "FUIUtils")
        .StaticField("logMaxCount", &FUIUtils::logMaxCount)
        .StaticProperty("linkList", &FUIUtils::GetConsole)
        .Function("SetExtension",
                  [](const std::string& url, const rook::lua::LuaRef& baseType, const rook::lua::LuaRef& table) {
                      FUIUtils::SetExtension(url, BaseType(baseType), table);
                  })
        .Function("ReplaceFont", &FUIUtils::ReplaceFont)
        .Function("StartLogConsole", &FUIUtils::StartLogConsole)
        .Function("HandleLog", &FUIUtils::HandleLog)
        .Function("GetConsole", &FUIUtils::GetConsole)
        .Function("QuitGame", &FUIUtils::QuitGame);
}
