// LuaBehaviour for scripts: LuaBehaviour.AddLuaComponent(go, "UI/Hero"), Create, GetBehaviour,
// the release clock LuaBehaviour.currentTimer, and the instance fields.

#include "lua/LuaBehaviour.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/GameObject.h"
#include "resources/ReleaseClock.h"

ROOK_SCRIPT_FACE(LuaBehaviour) {
    using rook::LuaBehaviour;

    rook::lua::ClassBuilder<LuaBehaviour>(env, "LuaBehaviour")
        .Base<rook::engine::Component>()
        .Function("Create", &LuaBehaviour::Create)
        .Function("AddLuaComponent", &LuaBehaviour::AddLuaComponent)
        .Function("GetBehaviour", &LuaBehaviour::GetBehaviour)
        .Function("DisposeLuaTable", &LuaBehaviour::DisposeLuaTable)
        .StaticField("currentTimer", &rook::ReleaseClock::currentTimer)
        .Method("Init", &LuaBehaviour::Init)
        .Field("LuaPath", &LuaBehaviour::LuaPath)
        .Field("lastGcTimer", &LuaBehaviour::lastGcTimer)
        .Field("intervalTimer", &LuaBehaviour::intervalTimer)
        .Field("isFocused", &LuaBehaviour::isFocused);
}
