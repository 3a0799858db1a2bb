// InitSdk for scripts: the class-wide fields scripts read and write, and every operation as
// InitSdk.Name(...). The Java handles, the SDK object, the facade's own launch id and the
// avatar record stay native: the facade keeps them for itself.
// Permission lists are sequences of names; the JSON objects of NotchHeightInfo and
// setNewScreenResolution come as JSON text.

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "sdk/InitSdk.h"

namespace {

nlohmann::json JsonObject(const std::string& text, const char* caller) {
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) {
        throw std::invalid_argument(std::string("InitSdk.") + caller + ": not a JSON object: " + text);
    }
    return object;
}

}  // namespace

ROOK_SCRIPT_FACE(InitSdk) {
    using rook::InitSdk;
    rook::lua::ClassBuilder<InitSdk>(env, "InitSdk")
        .Base<rook::engine::Component>()
        .StaticProperty("Instance", &InitSdk::Instance)
        .StaticField("StageFileName", &InitSdk::StageFileName)
        .StaticField("Stage", &InitSdk::Stage)
        .StaticField("orvelmontSDKInstance", &InitSdk::orvelmontSDKInstance)
        .StaticField("orvelmontSDKChinaInstance", &InitSdk::orvelmontSDKChinaInstance)
        .StaticField("LocalVersion", &InitSdk::LocalVersion)
        .StaticField("PkgVersion", &InitSdk::PkgVersion)
        .StaticField("topNotchHeight", &InitSdk::topNotchHeight)
        .StaticField("bottomNotchHeight", &InitSdk::bottomNotchHeight)
        .StaticField("firebaseToken", &InitSdk::firebaseToken)
        .StaticField("storeChannel", &InitSdk::storeChannel)
        .StaticField("bKickOffline", &InitSdk::bKickOffline)
        .StaticField("bSwitchAccount", &InitSdk::bSwitchAccount)
        .StaticField("bSwitchJson", &InitSdk::bSwitchJson)
        .StaticField("chinaInitStatus", &InitSdk::chinaInitStatus)
        .Function("Init", &InitSdk::Init)
        .Function("OnInitSuccess", &InitSdk::OnInitSuccess)
        .Function("OnInitFail", &InitSdk::OnInitFail)
        .Function("JavaCallLua", &InitSdk::JavaCallLua)
        .Function("trackGameEventVq", &InitSdk::trackGameEventVq)
        .Function("TrackGameEvent", &InitSdk::TrackGameEvent)
        .Function("AutoLogin", &InitSdk::AutoLogin)
        .Function("GusetLogin", &InitSdk::GusetLogin)
        .Function("KxSDKLogin", &InitSdk::KxSDKLogin)
        .Function("StartSDKLoginView", &InitSdk::StartSDKLoginView)
        .Function("Login", &InitSdk::Login)
        .Function("ChangeAccount", &InitSdk::ChangeAccount)
        .Function("ExitLogin", &InitSdk::ExitLogin)
        .Function("ReportServerCode", &InitSdk::ReportServerCode)
        .Function("ReportRoleLevel", &InitSdk::ReportRoleLevel)
        .Function("OnRoleInfo", &InitSdk::OnRoleInfo)
        .Function("RequestSDKUserProfile", &InitSdk::RequestSDKUserProfile)
        .Function("RequestSDKRcharge", &InitSdk::RequestSDKRcharge)
        .Function("Pay", &InitSdk::Pay)
        .Function("BindPlatform", &InitSdk::BindPlatform)
        .Function("UnbindPlatform", &InitSdk::UnbindPlatform)
        .Function("ShowExitDailog", &InitSdk::ShowExitDailog)
        .Function("GetAppConfig", &InitSdk::GetAppConfig)
        .Function("ShowPersonal", &InitSdk::ShowPersonal)
        .Function("Share", &InitSdk::Share)
        .Function("ShowUA", &InitSdk::ShowUA)
        .Function("AgeAppropriate", &InitSdk::AgeAppropriate)
        .Function("ShowAgeAppropriate", &InitSdk::ShowAgeAppropriate)
        .Function("OpenBrowser", &InitSdk::OpenBrowser)
        .Function("OnJoinCommunity", &InitSdk::OnJoinCommunity)
        .Function("JoinLiveRadioRoom", &InitSdk::JoinLiveRadioRoom)
        .Function("LeaveLiveRadioRoom", &InitSdk::LeaveLiveRadioRoom)
        .Function("JoinLiveShowRoom", &InitSdk::JoinLiveShowRoom)
        .Function("LeaveLiveShowRoom", &InitSdk::LeaveLiveShowRoom)
        .Function("PerformShowFeature", &InitSdk::PerformShowFeature)
        .Function("SelectPic", &InitSdk::SelectPic)
        .Function("CheckStoragePermission", &InitSdk::CheckStoragePermission)
        .Function("RequestStorage", &InitSdk::RequestStorage)
        .Function("RequestPermissions", &InitSdk::RequestPermissions)
        .Function("IsHavePermissions", &InitSdk::IsHavePermissions)
        .Function("DonotDialogPermissions", &InitSdk::DonotDialogPermissions)
        .Function("CaputureImage", &InitSdk::CaputureImage)
        .Function("GetCountry", &InitSdk::GetCountry)
        .Function("InitWxShare", &InitSdk::InitWxShare)
        .Function("PrepareTouchWithView", &InitSdk::PrepareTouchWithView)
        .Function("RedCrystalTrace", &InitSdk::RedCrystalTrace)
        .Function("OpenRadio", &InitSdk::OpenRadio)
        .Function("CloseRadio", &InitSdk::CloseRadio)
        .Function("PauseRadio", &InitSdk::PauseRadio)
        .Function("PlayRadio", &InitSdk::PlayRadio)
        .Function("OpenLive", &InitSdk::OpenLive)
        .Function("CloseLive", &InitSdk::CloseLive)
        .Function("ExposureLive", &InitSdk::ExposureLive)
        .Function("CustomImage", &InitSdk::CustomImage)
        .Function("RequestReview", &InitSdk::RequestReview)
        .Function("GetAppleSafeArea", &InitSdk::GetAppleSafeArea)
        .Function("GetOpenAppUrl", &InitSdk::GetOpenAppUrl)
        .Function("InitGameView", &InitSdk::InitGameView)
        .Function("Base64ToImg", &InitSdk::Base64ToImg)
        .Function("NotchHeightInfo",
                  [](const std::string& jObject) { InitSdk::NotchHeightInfo(JsonObject(jObject, "NotchHeightInfo")); })
        .Function("setNewScreenResolution", [](const std::string& jObject) {
            InitSdk::setNewScreenResolution(JsonObject(jObject, "setNewScreenResolution"));
        });
}
