// The iOS SDK objects for scripts: OrvelmontSDKChina.Instance (an OrvelmontSDKImpChina) with
// its (here empty) operations, and the empty OrvelmontSDK, which scripts may make to fill
// InitSdk.orvelmontSDKInstance.

#include <cstdint>
#include <memory>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaRef.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/OrvelmontSDK.h"
#include "sdk/OrvelmontSDKChina.h"

ROOK_SCRIPT_FACE(OrvelmontSDKChina) {
    using rook::OrvelmontSDKChina;
    rook::lua::ClassBuilder<rook::OrvelmontSDK>(env, "OrvelmontSDK").Constructor<>();
    rook::lua::ClassBuilder<OrvelmontSDKChina>(env, "OrvelmontSDKChina")
        .StaticProperty("Instance", &OrvelmontSDKChina::Instance)
        // The listener is the iOS SDK's to call; here it is never called.
        .Method("activeWithGameID",
                [](OrvelmontSDKChina& sdk, const std::string& gameId, const std::string& gameKey,
                   const rook::lua::LuaRef&) { sdk.activeWithGameID(gameId, gameKey, {}); })
        .Method("login", &OrvelmontSDKChina::login)
        .Method("enter", &OrvelmontSDKChina::enter)
        .Method("purchase", &OrvelmontSDKChina::purchase)
        .Method("logout", &OrvelmontSDKChina::logout)
        .Method("showCommon", &OrvelmontSDKChina::showCommon)
        .Method("OpenURL", &OrvelmontSDKChina::OpenURL)
        .Method("showInterim", &OrvelmontSDKChina::showInterim)
        .Method("showRightAgeUrl", &OrvelmontSDKChina::showRightAgeUrl)
        .Method("rightAgeWithResult", &OrvelmontSDKChina::rightAgeWithResult)
        .Method("redCrystalTrace", &OrvelmontSDKChina::redCrystalTrace)
        .Method("OpenRadio", &OrvelmontSDKChina::OpenRadio)
        .Method("CloseRadio", &OrvelmontSDKChina::CloseRadio)
        .Method("PauseRadio", &OrvelmontSDKChina::PauseRadio)
        .Method("PlayRadio", &OrvelmontSDKChina::PlayRadio)
        .Method("OpenLive", &OrvelmontSDKChina::OpenLive)
        .Method("CloseLive", &OrvelmontSDKChina::CloseLive)
        .Method("ExposureLive", &OrvelmontSDKChina::ExposureLive)
        .Method("CustomImage", &OrvelmontSDKChina::CustomImage)
        .Method("RequestReview", &OrvelmontSDKChina::RequestReview)
        .Method("InitWxShare", &OrvelmontSDKChina::InitWxShare)
        .Method("PrepareTouchWithView", &OrvelmontSDKChina::PrepareTouchWithView)
        .Method("GetAppleSafeArea", &OrvelmontSDKChina::GetAppleSafeArea);
    // The object behind OrvelmontSDKChina.Instance shows as what it is; its members are the
    // interface's.
    rook::lua::ClassBuilder<rook::OrvelmontSDKImpChina>(env, "OrvelmontSDKImpChina").Base<OrvelmontSDKChina>();
}
