// OrvelmontSDKEventHandler for scripts: Instance, the thirteen events (obj.Event:Add(fn)),
// the keyboard height and every operation the native layer calls; the slots come with the
// listener.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/OrvelmontSDKEventHandler.h"

ROOK_SCRIPT_FACE(OrvelmontSDKEventHandler) {
    using rook::OrvelmontSDKEventHandler;
    rook::lua::ClassBuilder<OrvelmontSDKEventHandler>(env, "OrvelmontSDKEventHandler")
        .Base<rook::OrvelmontSDKListener>()
        .StaticProperty("Instance", &OrvelmontSDKEventHandler::Instance)
        .Field("keyboardHeight", &OrvelmontSDKEventHandler::keyboardHeight)
        .Event("RcsdkInitSuccess", &OrvelmontSDKEventHandler::RcsdkInitSuccess)
        .Event("RcsdkLoginSuccess", &OrvelmontSDKEventHandler::RcsdkLoginSuccess)
        .Event("RcsdkPurchaseSuccess", &OrvelmontSDKEventHandler::RcsdkPurchaseSuccess)
        .Event("RcsdkRightAgeSuccess", &OrvelmontSDKEventHandler::RcsdkRightAgeSuccess)
        .Event("RcsdkOfflineSuccess", &OrvelmontSDKEventHandler::RcsdkOfflineSuccess)
        .Event("RcsdkSwitchAccountSuccess", &OrvelmontSDKEventHandler::RcsdkSwitchAccountSuccess)
        .Event("RadioPlayingStatusReceive", &OrvelmontSDKEventHandler::RadioPlayingStatusReceive)
        .Event("LivePlayingStatusReceive", &OrvelmontSDKEventHandler::LivePlayingStatusReceive)
        .Event("OnFireBaseMsgTokenReceive", &OrvelmontSDKEventHandler::OnFireBaseMsgTokenReceive)
        .Event("OnCheckPermission", &OrvelmontSDKEventHandler::OnCheckPermission)
        .Event("OnRequestPermissionSuccess", &OrvelmontSDKEventHandler::OnRequestPermissionSuccess)
        .Event("OnRequestPermissionFail", &OrvelmontSDKEventHandler::OnRequestPermissionFail)
        .Event("OnSimpleHeadReceive", &OrvelmontSDKEventHandler::OnSimpleHeadReceive)
        .Method("OnFireBaseTokenReceived", &OrvelmontSDKEventHandler::OnFireBaseTokenReceived)
        .Method("CheckPermission", &OrvelmontSDKEventHandler::CheckPermission)
        .Method("PermissionRequestSuccess", &OrvelmontSDKEventHandler::PermissionRequestSuccess)
        .Method("PermissionRequestFail", &OrvelmontSDKEventHandler::PermissionRequestFail)
        .Method("SetKeyboardHeight", &OrvelmontSDKEventHandler::SetKeyboardHeight)
        .Method("GetKeyboardHeight", &OrvelmontSDKEventHandler::GetKeyboardHeight)
        .Method("Dispose", &OrvelmontSDKEventHandler::Dispose);
}
