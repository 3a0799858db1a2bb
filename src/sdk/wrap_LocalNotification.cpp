// LocalNotification for scripts: the plugin's calls as class functions, and its Action as a
// class of its own that scripts make (Action()) and fill.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/LocalNotification.h"

ROOK_SCRIPT_FACE(LocalNotification) {
    using rook::LocalNotification;
    using Action = LocalNotification::Action;
    rook::lua::ClassBuilder<Action>(env, "Action")
        .Constructor<>()
        .Field("Identifier", &Action::Identifier)
        .Field("Title", &Action::Title)
        .Field("Icon", &Action::Icon)
        .Field("Foreground", &Action::Foreground)
        .Field("HandlerObject", &Action::HandlerObject)
        .Field("HandlerMethod", &Action::HandlerMethod);
    rook::lua::ClassBuilder<LocalNotification>(env, "LocalNotification")
        .StaticField("fullClassName", &LocalNotification::fullClassName)
        .Function("SendNotification", &LocalNotification::SendNotification)
        .Function("CancelNotification", &LocalNotification::CancelNotification)
        .Function("GetImgId", &LocalNotification::GetImgId)
        .Function("CallLuaFun", &LocalNotification::CallLuaFun);
}
