// NotifyMgr for scripts: NotifyMgr.Instance, the token slot and flags, and every operation as
// a method (NotifyMgr.Instance:SendNotify(...)); the background colour is a Color.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/NotifyMgr.h"

ROOK_SCRIPT_FACE(NotifyMgr) {
    using rook::NotifyMgr;
    rook::lua::ClassBuilder<NotifyMgr>(env, "NotifyMgr")
        .Base<rook::engine::Component>()
        .StaticProperty("Instance", &NotifyMgr::Instance)
        .StaticField("hexToken", &NotifyMgr::hexToken)
        .Field("tokenSent", &NotifyMgr::tokenSent)
        .Field("notifyReceive", &NotifyMgr::notifyReceive)
        .Method("SendNotify", &NotifyMgr::SendNotify)
        .Method("StopNotify", &NotifyMgr::StopNotify)
        .Method("GetImgId", &NotifyMgr::GetImgId)
        .Method("StartCall", &NotifyMgr::StartCall)
        .Method("OnAction", &NotifyMgr::OnAction)
        .Method("SetToken", &NotifyMgr::SetToken)
        .Method("SendIOSNotify", &NotifyMgr::SendIOSNotify)
        .Method("StopIOSNotify", &NotifyMgr::StopIOSNotify);
}
