/*
 * Gathers fixed event-name strings as compile-time constants in a class that has no state and no
 * methods. Static constexpr members are implicitly inline, so several sources can include the
 * header without a separate definition. Each view points at a string literal, which lives as long
 * as the program, so a copy of a view can be kept.
 */
#pragma once
// The SDK's event names, from its client library, for scripts; the shell itself does not use
// them.

#include <string_view>

namespace rook {

class OrvelEvent {
public:
    static constexpr std::string_view INITSUCCESS = "onInitSuccess";
    static constexpr std::string_view INITFAILED = "onInitFailed";
    static constexpr std::string_view LOGINSUCCESS = "onOrvelLoginSuccess";
    static constexpr std::string_view LOGINFAILED = "onOrvelLoginFailed";
    static constexpr std::string_view CANCELLOGIN = "onOrvelCancelLogin";
    static constexpr std::string_view BINDSUCCESS = "onOrvelBindSuccess";
    static constexpr std::string_view BINDFAILED = "onOrvelBindFailed";
    static constexpr std::string_view BINDCANCEL = "onOrvelBindCancel";
    // The unbind texts follow no common pattern: these two begin with "unbindOrvel", while the
    // cancel text is "onOrvelUnBindCancel". A name built by rule from its neighbours would not
    // match.
    static constexpr std::string_view UNBINDFAILED = "unbindOrvelFailed";
    static constexpr std::string_view UNBINDSUCCESS = "unbindOrvelSuccess";
    static constexpr std::string_view UNBINDCANCEL = "onOrvelUnBindCancel";
    static constexpr std::string_view PAYSUCCESS = "onOrvelPaySuccess";
    static constexpr std::string_view PAYFAILED = "onOrvelPayFailed";
    static constexpr std::string_view PAYCANCEL = "onOrvelPayCancel";
    static constexpr std::string_view SKUSUCCESS = "onOrvelSkuSuccess";
    static constexpr std::string_view SKUFAILED = "onOrvelSkuFailed";
    static constexpr std::string_view FIREBASETOKEN = "fireBaseToken";
    static constexpr std::string_view REWARDADLOADSTATECHANGED = "onRewardLoadStateChanged";
    static constexpr std::string_view REWARDADPLAYSTATECHANGED = "onRewardPlayStateChanged";
    static constexpr std::string_view VERIFYRESULT = "verifyResult";
    // The same text is a named call that OrvelmontSDKListener registers and forwards to
    // simpleHead.
    static constexpr std::string_view SIMPEHEAD = "customHead";
    static constexpr std::string_view BINDINFO = "loadBindInfo";
    static constexpr std::string_view QUESTIONINFO = "loadQuestionDataForResult";
    static constexpr std::string_view FINISHQUESTION = "finishExamine";
    static constexpr std::string_view DIAGNOSISNETWORKEND = "diagnosisNetworkEnd";
    static constexpr std::string_view GET_EMAIL_CODE = "getEmailCode";
    static constexpr std::string_view CHECK_BIND_STATUS = "checkBindStatus";
    static constexpr std::string_view VERIFY_EMAIL_CODE = "verifyEmailCode";
};

}  // namespace rook
