// OrvelmontSDKListener for scripts: the nine slots and their lower-case entry points, as
// methods every listener (the SDK event handler) answers. Scripts cannot make one: the slots
// are a concrete listener's to fill.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/OrvelmontSDKListener.h"

ROOK_SCRIPT_FACE(OrvelmontSDKListener) {
    using rook::OrvelmontSDKListener;
    rook::lua::ClassBuilder<OrvelmontSDKListener>(env, "OrvelmontSDKListener")
        .Base<rook::engine::Component>()
        .Method("simpleHead", &OrvelmontSDKListener::simpleHead)
        .Method("OnRcsdkInitSuccess", &OrvelmontSDKListener::OnRcsdkInitSuccess)
        .Method("OnRcsdkLoginSuccess", &OrvelmontSDKListener::OnRcsdkLoginSuccess)
        .Method("OnRcsdkPurchaseSuccess", &OrvelmontSDKListener::OnRcsdkPurchaseSuccess)
        .Method("OnRcsdkRightAgeSuccess", &OrvelmontSDKListener::OnRcsdkRightAgeSuccess)
        .Method("OnRcsdkOfflineSuccess", &OrvelmontSDKListener::OnRcsdkOfflineSuccess)
        .Method("OnRcsdkSwitchAccountSuccess", &OrvelmontSDKListener::OnRcsdkSwitchAccountSuccess)
        .Method("OnRadioPlayingStatus", &OrvelmontSDKListener::OnRadioPlayingStatus)
        .Method("OnLivePlayingStatus", &OrvelmontSDKListener::OnLivePlayingStatus)
        .Method("customHead", &OrvelmontSDKListener::customHead)
        .Method("rcsdkInitSuccess", &OrvelmontSDKListener::rcsdkInitSuccess)
        .Method("rcsdkLoginSuccess", &OrvelmontSDKListener::rcsdkLoginSuccess)
        .Method("rcsdkPurchaseSuccess", &OrvelmontSDKListener::rcsdkPurchaseSuccess)
        .Method("rcsdkRightAgeSuccess", &OrvelmontSDKListener::rcsdkRightAgeSuccess)
        .Method("rcsdkOfflineSuccess", &OrvelmontSDKListener::rcsdkOfflineSuccess)
        .Method("rcsdkSwitchAccountSuccess", &OrvelmontSDKListener::rcsdkSwitchAccountSuccess)
        .Method("RadioPlayingStatus", &OrvelmontSDKListener::RadioPlayingStatus)
        .Method("LivePlayingStatus", &OrvelmontSDKListener::LivePlayingStatus);
}
