#pragma once
// The SDK event handler: the listener on the scene object "OrvelmontSDKEventHandler", to
// which the SDK's native layer sends its results by named one-string calls. Each call becomes
// an event that scripts subscribe to; the start-up success also reaches the SDK facade, the
// push token is kept in InitSdk.firebaseToken before anyone hears of it, and the keyboard
// height is kept here.
//
// The handler is made on the first read of Instance; named calls that arrive before that are
// lost, as the engine drops messages to an object that does not exist. Dispose (the restart)
// destroys it with its subscribers. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "lua/bind/Event.h"
#include "sdk/OrvelmontSDKListener.h"

namespace rook {

class OrvelmontSDKEventHandler : public OrvelmontSDKListener {
    ROOK_COMPONENT(OrvelmontSDKEventHandler)

public:
    // The object the native layer sends its calls to.
    static constexpr std::string_view ObjectName = "OrvelmontSDKEventHandler";

    using SdkEvent = Event<std::string>;

    OrvelmontSDKEventHandler();

    // The handler; the first read (and the first after Dispose) makes it on a new object.
    static std::shared_ptr<OrvelmontSDKEventHandler> Instance();

    // Last keyboard height the native layer reported.
    std::string keyboardHeight = "0";

    SdkEvent RcsdkInitSuccess;
    SdkEvent RcsdkLoginSuccess;
    SdkEvent RcsdkPurchaseSuccess;
    SdkEvent RcsdkRightAgeSuccess;
    SdkEvent RcsdkOfflineSuccess;
    SdkEvent RcsdkSwitchAccountSuccess;
    SdkEvent RadioPlayingStatusReceive;
    SdkEvent LivePlayingStatusReceive;
    SdkEvent OnFireBaseMsgTokenReceive;
    SdkEvent OnCheckPermission;
    SdkEvent OnRequestPermissionSuccess;
    SdkEvent OnRequestPermissionFail;
    SdkEvent OnSimpleHeadReceive;

    void simpleHead(const std::string& msg) override;
    void OnRcsdkInitSuccess(const std::string& s) override;
    void OnRcsdkLoginSuccess(const std::string& s) override;
    void OnRcsdkPurchaseSuccess(const std::string& s) override;
    void OnRcsdkRightAgeSuccess(const std::string& s) override;
    void OnRcsdkOfflineSuccess(const std::string& s) override;
    void OnRcsdkSwitchAccountSuccess(const std::string& s) override;
    void OnRadioPlayingStatus(const std::string& s) override;
    void OnLivePlayingStatus(const std::string& s) override;
    void OnFireBaseTokenReceived(const std::string& token);
    void CheckPermission(const std::string& hasPermission);
    void PermissionRequestSuccess(const std::string& type);
    void PermissionRequestFail(const std::string& type);
    void SetKeyboardHeight(const std::string& data);

    // keyboardHeight, also written to the console.
    std::string GetKeyboardHeight();
    // Destroys the handler's object at once and forgets the handler.
    void Dispose();

protected:
    void OnDestroy() override;

private:
    // Calls the event's subscribers, or notes on the console that there are none.
    static void Deliver(const char* name, const SdkEvent& event, const std::string& arg);
    void DropSubscribers();

    static inline std::weak_ptr<OrvelmontSDKEventHandler> mInstance;
};

}  // namespace rook
