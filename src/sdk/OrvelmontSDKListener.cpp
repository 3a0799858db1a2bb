/*
 * Registers each slot and each forwarding entry point under its own name, so the native layer can
 * use either. "rcsdkLoginSuccess" runs the forwarder, which calls OnRcsdkLoginSuccess, while the
 * call "OnRcsdkLoginSuccess" goes there directly; both end in the concrete listener's override. A
 * derived class adds further calls in its own constructor, which runs after this one.
 */
#include "sdk/OrvelmontSDKListener.h"

namespace rook {

// Only registers and calls nothing: the slots are pure virtual, and no override is in place while
// this constructor runs.
OrvelmontSDKListener::OrvelmontSDKListener() {
    // Virtual calls through `this`: by the time a named call arrives, the object is whole.
    const struct {
        const char* name;
        void (OrvelmontSDKListener::*call)(const std::string&);
    } calls[] = {
        {"customHead", &OrvelmontSDKListener::customHead},
        {"rcsdkInitSuccess", &OrvelmontSDKListener::rcsdkInitSuccess},
        {"rcsdkLoginSuccess", &OrvelmontSDKListener::rcsdkLoginSuccess},
        {"rcsdkPurchaseSuccess", &OrvelmontSDKListener::rcsdkPurchaseSuccess},
        {"rcsdkRightAgeSuccess", &OrvelmontSDKListener::rcsdkRightAgeSuccess},
        {"rcsdkOfflineSuccess", &OrvelmontSDKListener::rcsdkOfflineSuccess},
        {"rcsdkSwitchAccountSuccess", &OrvelmontSDKListener::rcsdkSwitchAccountSuccess},
        {"RadioPlayingStatus", &OrvelmontSDKListener::RadioPlayingStatus},
        {"LivePlayingStatus", &OrvelmontSDKListener::LivePlayingStatus},
        {"simpleHead", &OrvelmontSDKListener::simpleHead},
        {"OnRcsdkInitSuccess", &OrvelmontSDKListener::OnRcsdkInitSuccess},
        {"OnRcsdkLoginSuccess", &OrvelmontSDKListener::OnRcsdkLoginSuccess},
        {"OnRcsdkPurchaseSuccess", &OrvelmontSDKListener::OnRcsdkPurchaseSuccess},
        {"OnRcsdkRightAgeSuccess", &OrvelmontSDKListener::OnRcsdkRightAgeSuccess},
        {"OnRcsdkOfflineSuccess", &OrvelmontSDKListener::OnRcsdkOfflineSuccess},
        {"OnRcsdkSwitchAccountSuccess", &OrvelmontSDKListener::OnRcsdkSwitchAccountSuccess},
        {"OnRadioPlayingStatus", &OrvelmontSDKListener::OnRadioPlayingStatus},
        {"OnLivePlayingStatus", &OrvelmontSDKListener::OnLivePlayingStatus},
    };
    for (const auto& c : calls) {
        // Copies the member pointer, since the table ends with the constructor. A pointer to a
        // virtual method still picks the override at call time.
        RegisterMethod(c.name, [this, call = c.call](const std::string& arg) { (this->*call)(arg); });
    }
}

}  // namespace rook
