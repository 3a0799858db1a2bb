#pragma once
// The listener of the SDK's client library: the component on which the SDK's native layer
// reports results, by named one-string calls. A concrete listener fills in the nine slots; the
// lower-case entry points, which the native layer may call instead, lead to the same slots.

#include <string>

#include "platform/engine/scene/Behaviour.h"

namespace rook {

class OrvelmontSDKListener : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "OrvelmontSDKListener"; }

    // The slots, in the library's order.
    virtual void simpleHead(const std::string& imageResource) = 0;
    virtual void OnRcsdkInitSuccess(const std::string& msg) = 0;
    virtual void OnRcsdkLoginSuccess(const std::string& msg) = 0;
    virtual void OnRcsdkPurchaseSuccess(const std::string& payResult) = 0;
    virtual void OnRcsdkRightAgeSuccess(const std::string& rightAge) = 0;
    virtual void OnRcsdkOfflineSuccess(const std::string& msg) = 0;
    virtual void OnRcsdkSwitchAccountSuccess(const std::string& msg) = 0;
    virtual void OnRadioPlayingStatus(const std::string& msg) = 0;
    virtual void OnLivePlayingStatus(const std::string& msg) = 0;

    void customHead(const std::string& imageResource) { simpleHead(imageResource); }
    void rcsdkInitSuccess(const std::string& msg) { OnRcsdkInitSuccess(msg); }
    void rcsdkLoginSuccess(const std::string& msg) { OnRcsdkLoginSuccess(msg); }
    void rcsdkPurchaseSuccess(const std::string& payResult) { OnRcsdkPurchaseSuccess(payResult); }
    void rcsdkRightAgeSuccess(const std::string& rightAge) { OnRcsdkRightAgeSuccess(rightAge); }
    void rcsdkOfflineSuccess(const std::string& msg) { OnRcsdkOfflineSuccess(msg); }
    void rcsdkSwitchAccountSuccess(const std::string& msg) { OnRcsdkSwitchAccountSuccess(msg); }
    void RadioPlayingStatus(const std::string& msg) { OnRadioPlayingStatus(msg); }
    void LivePlayingStatus(const std::string& msg) { OnLivePlayingStatus(msg); }

protected:
    // Registers the entry points and the slots as named calls of the object.
    OrvelmontSDKListener();
};

}  // namespace rook
