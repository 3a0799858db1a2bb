// ZeluaEvent for scripts: ZeluaEvent.AddEvent("SetToken", fn), DelEvent, CallEvent(name, ...),
// Clear, and the ZeluaEventType enumeration.

#include <string>

#include "lua/ZeluaEvent.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

ROOK_SCRIPT_FACE(ZeluaEvent) {
    using rook::ZeluaEvent;
    using rook::lua::LuaRef;

    rook::lua::ExposeEnum(env, "ZeluaEventType", {{"LoginSuccess", static_cast<int>(rook::ZeluaEventType::LoginSuccess)}});
    rook::lua::ClassBuilder<ZeluaEvent>(env, "ZeluaEvent")
        .Function("AddEvent", [](const std::string& name, const LuaRef& callback) {
            if (!callback.isFunction()) throw rook::lua::LuaError("ZeluaEvent.AddEvent: the callback of '" + name + "' is not a function");
            ZeluaEvent::AddEvent(name, callback);
        })
        .Function("DelEvent", &ZeluaEvent::DelEvent)
        .Function("CallEvent", [](const std::string& name, rook::lua::Varargs args) { ZeluaEvent::CallEvent(name, args.values); })
        .Function("Clear", &ZeluaEvent::Clear);
}
