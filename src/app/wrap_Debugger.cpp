// Debugger for scripts: Debugger.LuaDebugEnable, Debugger.ConnectType, HotReloadUIEnable.

#include "app/Debugger.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

ROOK_SCRIPT_FACE(Debugger) {
    using rook::Debugger;
    rook::lua::ClassBuilder<Debugger>(env, "Debugger")
        .StaticProperty("LuaDebugEnable", &Debugger::LuaDebugEnable, &Debugger::SetLuaDebugEnable)
        .StaticProperty("ConnectType", &Debugger::ConnectType, &Debugger::SetConnectType)
        .StaticProperty("HotReloadUIEnable", &Debugger::HotReloadUIEnable)
        .Function("SetHotReloadUIEnable", &Debugger::SetHotReloadUIEnable);
}
