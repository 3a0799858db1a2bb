/*
 * Splits the SDK object into an abstract interface and one concrete class whose overrides have
 * empty bodies. Callers get the object from Instance as a pointer to the interface, so a call goes
 * through virtual dispatch and ends in an empty override. The object holds no state and asks for
 * no order of calls: purchase before login does as little as after it.
 */
#pragma once
// The SDK object of the iOS build, one per process, made at first use. This build talks to the
// SDK through the Java layer instead, so every operation of its implementation
// (OrvelmontSDKImpChina) does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rook {

class OrvelmontSDKChina {
public:
    // Receives the SDK's answer text; the iOS SDK calls it, nothing does here.
    using Listener = std::function<void(const std::string&)>;

    virtual ~OrvelmontSDKChina() = default;

    static std::shared_ptr<OrvelmontSDKChina> Instance();

    // Taking the listener by value lets an implementation move it into storage and call it after
    // this method has returned.
    virtual void activeWithGameID(const std::string& gameId, const std::string& gameKey, Listener listener) = 0;
    virtual void login() = 0;
    virtual void enter(const std::string& roleInfo) = 0;
    virtual void purchase(const std::string& purchaseInfo) = 0;
    virtual void logout() = 0;
    virtual void showCommon(const std::string& url, bool isBrowser) = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void showInterim() = 0;
    virtual void showRightAgeUrl() = 0;
    virtual void rightAgeWithResult() = 0;
    virtual void redCrystalTrace(const std::string& type, const std::string& roleInfo) = 0;
    virtual void OpenRadio() = 0;
    virtual void CloseRadio() = 0;
    virtual void PauseRadio() = 0;
    virtual void PlayRadio() = 0;
    virtual void OpenLive() = 0;
    virtual void CloseLive() = 0;
    virtual void ExposureLive() = 0;
    virtual void CustomImage(const std::string& type, int32_t width, int32_t height) = 0;
    virtual void RequestReview(const std::string& appId) = 0;
    virtual void InitWxShare(const std::string& appid, const std::string& qqid, const std::string& wxUniversalLine,
                             const std::string& qqUniversalLine) = 0;
    virtual void PrepareTouchWithView() = 0;
    virtual std::string GetAppleSafeArea() = 0;
};

// Every pure operation above needs an override here. One added to the interface alone leaves this
// class abstract, and the make_shared in Instance then no longer compiles.
class OrvelmontSDKImpChina final : public OrvelmontSDKChina {
public:
    // The listener is destroyed on return without being called, so a caller must not wait for its
    // answer.
    void activeWithGameID(const std::string&, const std::string&, Listener) override {}
    void login() override {}
    void enter(const std::string&) override {}
    void purchase(const std::string&) override {}
    void logout() override {}
    void showCommon(const std::string&, bool) override {}
    void OpenURL(const std::string&) override {}
    void showInterim() override {}
    void showRightAgeUrl() override {}
    void rightAgeWithResult() override {}
    void redCrystalTrace(const std::string&, const std::string&) override {}
    void OpenRadio() override {}
    void CloseRadio() override {}
    void PauseRadio() override {}
    void PlayRadio() override {}
    void OpenLive() override {}
    void CloseLive() override {}
    void ExposureLive() override {}
    void CustomImage(const std::string&, int32_t, int32_t) override {}
    void RequestReview(const std::string&) override {}
    void InitWxShare(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void PrepareTouchWithView() override {}
    // The one operation with a result must return something; callers get a valid string with no
    // characters in it, so there is nothing to parse.
    std::string GetAppleSafeArea() override { return ""; }
};

}  // namespace rook
