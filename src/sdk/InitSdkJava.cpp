// The facade's calls into the Java layer, each by the method name the layer defines.

#include <exception>

#include "platform/android/JavaBridge.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/device/SystemInfo.h"
#include "sdk/InitSdk.h"
#include "util/Log.h"

namespace rook {
namespace {

using android::AndroidJavaClass;
using android::AndroidJavaObject;
using android::JavaArgs;
using android::JavaBridge;
using android::JavaValue;

// Each text becomes one Java argument of its own, in the given order, so three permission names
// make a call with three string arguments and not one array. An empty list gives a call without
// arguments.
JavaArgs Strings(const std::vector<std::string>& texts) { return JavaArgs(texts.begin(), texts.end()); }

// The three cached handles go together. With androidJavaClass empty, the shortcut in ResolveJava
// cannot match, so the next call that finds the player class fetches the activity anew.
void ForgetJava() {
    InitSdk::androidJavaClass.reset();
    InitSdk::androidJavaObject = AndroidJavaObject();
    InitSdk::versionInfo.reset();
}

}  // namespace

// Called before Java is used, so a layer that appears, changes or goes away later is noticed at
// the next call. The player class is looked up afresh and its reference compared with the cached
// one; the result is true just when a non-null activity is at hand.
bool InitSdk::ResolveJava() {
    const android::JavaRef player = JavaBridge::FindClass(std::string(JavaBridge::PlayerClass));
    if (!player) {
        ForgetJava();
        return false;
    }
    // The same class reference as last time means that the activity read then is reused. Another
    // reference, as after a replaced layer, falls through and is resolved from the start.
    if (androidJavaClass && androidJavaClass->ref() == player) return !androidJavaObject.IsNull();
    // The class is stored before the activity is read. If that read throws, ForgetJava has to drop
    // the class again, or the next call would take the shortcut above with a half-filled cache.
    try {
        androidJavaClass = std::make_shared<AndroidJavaClass>(std::string(JavaBridge::PlayerClass));
        androidJavaObject = androidJavaClass->GetStatic<AndroidJavaObject>("currentActivity");
    } catch (const std::exception& e) {
        Log::Error("InitSdk: cannot reach the current activity: {0}", e.what());
        ForgetJava();
        return false;
    }
    // The version class is optional: a failure here is a warning that leaves versionInfo empty,
    // and the activity resolved above stays usable.
    try {
        versionInfo = std::make_shared<AndroidJavaClass>(std::string(BuildVersionClass));
    } catch (const std::exception& e) {
        Log::Warning("InitSdk: {0}", e.what());
        versionInfo.reset();
    }
    return !androidJavaObject.IsNull();
}

// Failures end here instead of reaching the caller: without a layer, or when the Java call throws
// a std::exception, the result is an empty JavaValue. The operations below can therefore ignore
// the answer, and IsHavePermissions can read an empty one as "no".
JavaValue InitSdk::CallJava(const std::string& method, JavaArgs args) {
    engine::Console::Log("InitSdk -> " + method);
    if (!ResolveJava()) {
        Log::Debug("InitSdk: no Java layer for {0}", method);
        return {};
    }
    try {
        // ResolveJava returned true, so the activity is not null and its reference may be
        // dereferenced.
        return JavaBridge::Invoke(*androidJavaObject.ref(), false, method, args);
    } catch (const std::exception& e) {
        Log::Error("InitSdk: the Java call {0} failed: {1}", method, e.what());
        return {};
    }
}

void InitSdk::trackGameEventVq(const std::string& eventStr, const std::string& describe, const std::string& value) {
    CallJava("track", {eventStr, describe, value});
}

void InitSdk::AutoLogin() { CallJava("autoLogin", {}); }
void InitSdk::GusetLogin() { CallJava("gusetLogin", {}); }
void InitSdk::KxSDKLogin(const std::string& type) { CallJava("kxSDKLogin", {type}); }
void InitSdk::StartSDKLoginView() { CallJava("startSDKLoginView", {}); }
void InitSdk::Login(const std::string& /*channel*/) { CallJava("onLogin", {}); }
void InitSdk::ChangeAccount() { CallJava("onChangeAccount", {}); }
void InitSdk::ExitLogin() { CallJava("exitLogin", {}); }

void InitSdk::ReportServerCode(const std::string& serverId, const std::string& roleId, const std::string& roleName) {
    CallJava("reportServerCode", {serverId, roleId, roleName});
}

void InitSdk::ReportRoleLevel(const std::string& level) { CallJava("reportRoleLevel", {level}); }
void InitSdk::OnRoleInfo(const std::string& roleInfo) { CallJava("onRoleInfo", {roleInfo}); }
void InitSdk::RequestSDKUserProfile() { CallJava("requestSDKUserProfile", {}); }

void InitSdk::RequestSDKRcharge(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                                const std::string& serverId, const std::string& productId, const std::string& orderId,
                                const std::string& expand) {
    CallJava("requestSDKRcharge", {roleId, roleName, roleLevel, serverId, productId, orderId, expand});
}

void InitSdk::Pay(const std::string& payInfo) { CallJava("onPay", {payInfo}); }
// The method is named by this text, and its capital letter, like that of UnbindPlatform, differs
// from the neighbouring names. It must match the layer's spelling exactly.
void InitSdk::BindPlatform(const std::string& type) { CallJava("BindPlatform", {type}); }
void InitSdk::UnbindPlatform(const std::string& type) { CallJava("UnbindPlatform", {type}); }
void InitSdk::ShowExitDailog() { CallJava("onShowExitDailog", {}); }
void InitSdk::GetAppConfig() { CallJava("getAppConfig", {}); }
void InitSdk::ShowPersonal() { CallJava("onShowPersonal", {}); }
void InitSdk::Share(const std::string& inviteCode, const std::string& img_id) { CallJava("onShare", {inviteCode, img_id}); }
void InitSdk::ShowUA() { CallJava("onShowUA", {}); }
void InitSdk::AgeAppropriate() { CallJava("onAge_Appropriate", {}); }
void InitSdk::ShowAgeAppropriate() { CallJava("onShowAgeAppropriate", {}); }
void InitSdk::OpenBrowser(const std::string& url, bool /*isBrowser*/) { CallJava("onShowKXWebDialog", {url}); }

// The result is true whatever came of the Java call, so it does not tell whether a layer received
// the URL.
bool InitSdk::OnJoinCommunity(const std::string& url) {
    CallJava("onJoinCommunity", {url});
    return true;
}

void InitSdk::JoinLiveRadioRoom() { CallJava("joinLiveRadioRoom", {}); }
void InitSdk::LeaveLiveRadioRoom() { CallJava("leaveLiveRadioRoom", {}); }
void InitSdk::JoinLiveShowRoom() { CallJava("joinLiveShowRoom", {}); }
void InitSdk::LeaveLiveShowRoom() { CallJava("leaveLiveShowRoom", {}); }
// The flag travels as the text "true" or "false", not as a Java boolean.
void InitSdk::PerformShowFeature(bool isOpen) { CallJava("performLiveShowFeature", {std::string(isOpen ? "true" : "false")}); }
// The source is a text code: "1" asks for the camera, "2" for the other choice.
void InitSdk::SelectPic(bool isCamera) { CallJava("selectImage", {std::string(isCamera ? "1" : "2")}); }
void InitSdk::CheckStoragePermission() { CallJava("canAccessStorage", {}); }
void InitSdk::RequestStorage() { CallJava("requestStorage", {}); }
void InitSdk::RequestPermissions(const std::vector<std::string>& permissions) {
    CallJava("reqPermissions", Strings(permissions));
}

// Just a boolean true from the layer counts as granted. An empty answer gives false without a
// further log line here, while another type, such as the String "yes", is logged as an error and
// gives false too.
bool InitSdk::IsHavePermissions(const std::vector<std::string>& permissions) {
    const JavaValue answer = CallJava("isHavePermissions", Strings(permissions));
    if (const bool* granted = std::get_if<bool>(&answer)) return *granted;
    if (!std::holds_alternative<std::monostate>(answer)) {
        Log::Error("InitSdk: isHavePermissions answered a {0}, not a boolean", android::JavaTypeName(answer));
    }
    return false;
}

void InitSdk::DonotDialogPermissions(const std::vector<std::string>& permissions) {
    CallJava("donotDialogPermissions", Strings(permissions));
}

// Walks from the activity over its resources and configuration to the locale, which CallJava
// cannot do with its single call. Without a layer the device's own country is the answer; with a
// layer whose chain throws it is an empty string, not the device's country.
std::string InitSdk::GetCountry() {
    if (!ResolveJava()) return engine::SystemInfo::country();
    try {
        return androidJavaObject.Call<AndroidJavaObject>("getResources")
            .Call<AndroidJavaObject>("getConfiguration")
            .Get<AndroidJavaObject>("locale")
            .Call<std::string>("getCountry");
    } catch (const std::exception& e) {
        Log::Error("InitSdk.GetCountry: {0}", e.what());
        return "";
    }
}

}  // namespace rook
