// LuaBehaviour for scripts: LuaBehaviour.AddLuaComponent(go, "UI/Hero"), Create, GetBehaviour,
// the release clock LuaBehaviour.currentTimer, the tables of the behaviours made so far, and
// the instance fields, with the script object's functions the behaviour forwards to.

#include "lua/LuaBehaviour.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/GameObject.h"
#include "resources/ReleaseClock.h"

namespace {

using rook::LuaBehaviour;
using rook::lua::LuaRef;

// A handle of an environment that is gone (the behaviour outlived a restart) reads as nil.
template <const LuaRef& (LuaBehaviour::*Getter)() const>
LuaRef Held(const LuaBehaviour& b) {
    const LuaRef& ref = (b.*Getter)();
    return ref.alive() ? ref : LuaRef{};
}

}  // namespace

ROOK_SCRIPT_FACE(LuaBehaviour) {
    rook::lua::ClassBuilder<LuaBehaviour>(env, "LuaBehaviour")
        .Base<rook::engine::Component>()
        .Function("Create", &LuaBehaviour::Create)
        .Function("AddLuaComponent", &LuaBehaviour::AddLuaComponent)
        .Function("GetBehaviour", &LuaBehaviour::GetBehaviour)
        .Function("DisposeLuaTable", &LuaBehaviour::DisposeLuaTable)
        .StaticField("currentTimer", &rook::ReleaseClock::currentTimer)
        // Read as tables made on each read: a script changing one changes its own copy,
        // never the bookkeeping the restart clean-up relies on.
        .StaticProperty("Behaviours", [] { return LuaBehaviour::Behaviours; })
        .StaticProperty("BehaviourList", [] { return LuaBehaviour::BehaviourList; })
        .Method("Init", &LuaBehaviour::Init)
        .Field("LuaPath", &LuaBehaviour::LuaPath)
        .Field("lastGcTimer", &LuaBehaviour::lastGcTimer)
        .Field("intervalTimer", &LuaBehaviour::intervalTimer)
        .Field("isFocused", &LuaBehaviour::isFocused)
        // Looked up once by Init; read-only, so what a script sees is what the behaviour calls.
        .Property("luaAwake", &Held<&LuaBehaviour::FunctionAwake>)
        .Property("luaStart", &Held<&LuaBehaviour::FunctionStart>)
        .Property("luaUpdate", &Held<&LuaBehaviour::FunctionUpdate>)
        .Property("luaLateUpdate", &Held<&LuaBehaviour::FunctionLateUpdate>)
        .Property("luaFixedUpdate", &Held<&LuaBehaviour::FunctionFixedUpdate>)
        .Property("luaOnDestroy", &Held<&LuaBehaviour::FunctionOnDestroy>)
        .Property("luaChangeFocused", &Held<&LuaBehaviour::FunctionChangeFocused>)
        .Property("luaChangePaused", &Held<&LuaBehaviour::FunctionChangePaused>)
        .Property("luaKeyEscape", &Held<&LuaBehaviour::FunctionKeyEscape>);
}
