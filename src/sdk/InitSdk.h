#pragma once
// The SDK facade: the one place through which the client talks to the publisher SDK's Java
// layer. It calls the layer's methods by name on the app's current activity, receives its
// JSON messages ("JavaCallLua", sent to the scene object it sits on), handles the start-up
// messages and a few others natively and hands the rest to the scripts on the event bus. It
// sends tracking events to the SDK ("track") and as HTTP event reports to the gate.
//
// All state is class-wide; the component only anchors the facade in the scene (the target of
// the layer's messages and the host of its routines). Java failures never reach the caller:
// they are logged and answered with neutral results, as the layer reports its own errors
// through its messages. Without a Java layer (a desktop build) the calls are skipped.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/android/AndroidJavaClass.h"
#include "platform/android/AndroidJavaObject.h"
#include "platform/engine/scene/Behaviour.h"
#include "platform/engine/time/Routine.h"
#include "sdk/OrvelmontSDK.h"
#include "sdk/OrvelmontSDKChina.h"

namespace rook {

class InitSdk : public engine::Behaviour {
    ROOK_COMPONENT(InitSdk)

public:
    static constexpr std::string_view StageFileName = "stage";
    // The scene object the facade sits on, to which the Java layer sends "JavaCallLua".
    static constexpr std::string_view SdkObjectName = "SDK";
    static constexpr std::string_view BuildVersionClass = "android.os.Build$VERSION";

    // Replaced at Init by the in-app stage file.
    static inline std::string Stage = "Develop";
    static inline std::shared_ptr<android::AndroidJavaClass> androidJavaClass;
    // The app's current activity: the target of every Java call.
    static inline android::AndroidJavaObject androidJavaObject;
    static inline std::shared_ptr<android::AndroidJavaClass> versionInfo;
    // A slot for scripts; the native side never sets it.
    static inline std::shared_ptr<OrvelmontSDK> orvelmontSDKInstance;
    static inline std::shared_ptr<OrvelmontSDKChina> orvelmontSDKChinaInstance;
    // Installed content version and package version; they go into every event report.
    static inline std::string LocalVersion;
    static inline std::string PkgVersion;
    static inline int32_t topNotchHeight = 0;
    static inline int32_t bottomNotchHeight = 0;
    static inline std::string firebaseToken;
    static inline std::string storeChannel;
    static inline bool bKickOffline = false;
    static inline bool bSwitchAccount = false;
    static inline std::string bSwitchJson;
    static inline std::weak_ptr<engine::GameObject> initSdkObj;
    // Launch id of the facade's run: seconds since the epoch, "_", a random 1..999999.
    static inline std::string playerId_Login;
    // 0 start-up not finished, 1 started, 2 scripts want a login once it has started.
    static inline int32_t chinaInitStatus = 0;
    // Avatar files written in this run, file name -> the Base64 text they came from.
    static inline std::optional<std::map<std::string, std::string>> convertedImg;

    InitSdk();

    // The facade component; null before one woke.
    static std::shared_ptr<InitSdk> Instance();

    // --- Start-up.
    // Reads the stage; on the China stages calls "onInit" with the SDK game id and app key.
    static void Init();
    static void OnInitSuccess(const std::string& jsonStr);
    static void OnInitFail(const std::string& jsonStr);
    // A message of the Java layer: a JSON object whose "luaFun" names the event. Text that is
    // not a JSON object raises std::runtime_error saying so; nothing is dispatched.
    static void JavaCallLua(const std::string& jsonStr);

    // --- Tracking.
    // A tracking event sent to the SDK layer ("track").
    static void trackGameEventVq(const std::string& eventStr, const std::string& describe, const std::string& value);
    // An HTTP event report to the gate's "/auth/reportevent".
    static void TrackGameEvent(const std::string& eventName, const std::string& key, const std::string& value,
                               const std::string& player_id, const std::string& server_id, const std::string& deviceOS);
    // The report's body, members in the gate's order.
    static std::string EventReportBody(const std::string& eventName, const std::string& key, const std::string& value,
                                       const std::string& player_id, const std::string& server_id,
                                       const std::string& deviceOS);

    // --- Calls into the Java layer.
    static void AutoLogin();
    static void GusetLogin();
    static void KxSDKLogin(const std::string& type);
    static void StartSDKLoginView();
    // The layer logs in on its own channel; `channel` is not passed on.
    static void Login(const std::string& channel);
    static void ChangeAccount();
    static void ExitLogin();
    static void ReportServerCode(const std::string& serverId, const std::string& roleId, const std::string& roleName);
    static void ReportRoleLevel(const std::string& level);
    static void OnRoleInfo(const std::string& roleInfo);
    static void RequestSDKUserProfile();
    static void RequestSDKRcharge(const std::string& roleId, const std::string& roleName, const std::string& roleLevel,
                                  const std::string& serverId, const std::string& productId,
                                  const std::string& orderId, const std::string& expand);
    static void Pay(const std::string& payInfo);
    static void BindPlatform(const std::string& type);
    static void UnbindPlatform(const std::string& type);
    static void ShowExitDailog();
    static void GetAppConfig();
    static void ShowPersonal();
    static void Share(const std::string& inviteCode, const std::string& img_id);
    static void ShowUA();
    static void AgeAppropriate();
    static void ShowAgeAppropriate();
    // The layer decides where the page opens; `isBrowser` is not passed on.
    static void OpenBrowser(const std::string& url, bool isBrowser);
    static bool OnJoinCommunity(const std::string& url);
    static void JoinLiveRadioRoom();
    static void LeaveLiveRadioRoom();
    static void JoinLiveShowRoom();
    static void LeaveLiveShowRoom();
    static void PerformShowFeature(bool isOpen);
    // "1" takes a photo, "2" picks one from the album.
    static void SelectPic(bool isCamera);
    static void CheckStoragePermission();
    static void RequestStorage();
    // Each permission name is one argument, in list order.
    static void RequestPermissions(const std::vector<std::string>& permissions);
    static bool IsHavePermissions(const std::vector<std::string>& permissions);
    static void DonotDialogPermissions(const std::vector<std::string>& permissions);
    // At the end of the frame, sends a PNG of the screen ("SendScreenshotData").
    static void CaputureImage();
    // The device locale's country code, through the activity's resources. Without a Java
    // layer, the device's own locale.
    static std::string GetCountry();

    // --- Operations without a Java call.
    static void InitWxShare(const std::string& appid, const std::string& qqid, const std::string& wxUniversalLine,
                            const std::string& qqUniversalLine);
    static void PrepareTouchWithView();
    static void RedCrystalTrace(const std::string& /*type*/, const std::string& /*roleInfo*/) {}
    static void OpenRadio() {}
    static void CloseRadio() {}
    static void PauseRadio() {}
    static void PlayRadio() {}
    static void OpenLive() {}
    static void CloseLive() {}
    static void ExposureLive() {}
    static void CustomImage(const std::string& /*type*/, int32_t /*width*/, int32_t /*height*/) {}
    static void RequestReview(const std::string& /*appId*/) {}
    static std::string GetAppleSafeArea() { return ""; }
    static std::string GetOpenAppUrl() { return ""; }
    // Adds the in-game web view to the SDK object unless it has one.
    static void InitGameView();
    // Writes the decoded image to "Avatar/<imgFileName>.jpg" in the document folder, once per
    // name and run, and answers the path. A name that is not a plain file name, or data that
    // is not Base64, raises an error naming it.
    static std::string Base64ToImg(const std::string& data, const std::string& imgFileName);
    // Copies the integers "topNotchHeight" and "bottomNotchHeight" where present.
    static void NotchHeightInfo(const nlohmann::json& jObject);
    // Resizes the UI root to "newWidth" x "newHeight" (each defaulting to the current size),
    // re-applies the launcher's screen matching and reads the notch heights.
    static void setNewScreenResolution(const nlohmann::json& jObject);

    // The PNG "SendScreenshotData" receives: the screen's pixels, 8-bit RGB.
    static std::string ScreenPng();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Follows the Java layer: the player class and its activity, refreshed when the layer
    // was replaced or removed. False without an activity.
    static bool ResolveJava();
    // Calls `method` on the activity; a missing layer or a Java exception answers null.
    static android::JavaValue CallJava(const std::string& method, android::JavaArgs args);
    static std::string NewLaunchId();
    engine::Routine CaptureRoutine();

    static inline std::weak_ptr<InitSdk> instance_;
};

}  // namespace rook
