#include "platform/android/SimulatedSdk.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/android/JavaBridge.h"
#include "platform/engine/device/SystemInfo.h"
#include "platform/engine/time/Time.h"

namespace rook::android {

namespace {

constexpr std::string_view kJavaCallLua = "JavaCallLua";

const std::string& Text(const JavaArgs& args, std::size_t i) {
    static const std::string empty;
    const auto* s = i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
    return s ? *s : empty;
}

// The publisher's methods take strings only; a call that does not match the signature is a
// missing method on a device.
void CheckStrings(const std::string& className, const std::string& method, const std::vector<std::string>& params,
                  bool varargs, const JavaArgs& args) {
    if (!varargs && args.size() != params.size()) {
        throw JavaException("java.lang.NoSuchMethodError", className, method,
                            "takes " + std::to_string(params.size()) + " arguments, given " +
                                std::to_string(args.size()));
    }
    for (const JavaValue& arg : args) {
        if (!std::holds_alternative<std::string>(arg)) {
            throw JavaException("java.lang.NoSuchMethodError", className, method,
                                "takes String arguments, given " + JavaTypeName(arg));
        }
    }
}

}  // namespace

SimulatedSdk::SimulatedSdk(SimulatedSdkSettings settings) : settings_(std::move(settings)) {}

SimulatedSdk::~SimulatedSdk() {
    if (!installed_) return;
    JavaBridge::UnregisterClass(std::string(JavaBridge::PlayerClass));
    JavaBridge::UnregisterClass(std::string(BuildVersionClass));
}

bool SimulatedSdk::IsChinaStage(std::string_view stage) {
    return stage == "ChinaQA" || stage == "ChinaPreRelease" || stage == "ChinaBussiness" ||
           stage == "ChinaProduction";
}

void SimulatedSdk::ParseBehaviour(std::string_view text, SimulatedSdkSettings& settings) {
    const auto colon = text.find(':');
    const std::string_view outcome = text.substr(0, colon);
    double delay = 0;
    if (colon != std::string_view::npos) {
        const std::string_view number = text.substr(colon + 1);
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), delay);
        if (number.empty() || ec != std::errc() || end != number.data() + number.size() || !std::isfinite(delay) ||
            delay < 0) {
            throw std::invalid_argument("SDK behaviour \"" + std::string(text) +
                                        "\": the delay must be a number of seconds, 0 or more");
        }
    }
    if (outcome == "success") {
        settings.initOutcome = SdkInitOutcome::Success;
    } else if (outcome == "failure") {
        settings.initOutcome = SdkInitOutcome::Failure;
    } else if (outcome == "never") {
        settings.initOutcome = SdkInitOutcome::Never;
    } else {
        throw std::invalid_argument("SDK behaviour \"" + std::string(text) +
                                    "\": expected success, failure or never, optionally with :seconds");
    }
    settings.initDelaySeconds = delay;
}

void SimulatedSdk::Install() {
    if (installed_) return;
    installed_ = true;
    JavaJournal::AddSecret(settings_.appKey);
    activity_ = MakeActivity();

    auto player = std::make_shared<JavaStandIn>(std::string(JavaBridge::PlayerClass));
    player->SetField("currentActivity", activity_);
    JavaBridge::RegisterClass(player);

    auto version = std::make_shared<JavaStandIn>(std::string(BuildVersionClass));
    version->SetField("SDK_INT", std::int32_t{33});
    version->SetField("RELEASE", std::string("13"));
    JavaBridge::RegisterClass(version);

    if (!IsChinaStage(settings_.stage)) BeginInit();
}

void SimulatedSdk::Tick() {
    const double now = engine::Time::realtimeSinceStartupAsDouble();
    std::vector<Pending> later;
    for (Pending& p : pending_) {
        if (p.due <= now) {
            JavaBridge::SendMessage(settings_.sdkObject, std::string(kJavaCallLua), p.json);
        } else {
            later.push_back(std::move(p));
        }
    }
    pending_ = std::move(later);
}

void SimulatedSdk::BeginInit() {
    if (initStarted_) return;
    initStarted_ = true;
    switch (settings_.initOutcome) {
        case SdkInitOutcome::Success:
            Report(nlohmann::json{{"luaFun", "onInitSuccess"}, {"code", 0}, {"msg", "init success"}}.dump(),
                   settings_.initDelaySeconds);
            break;
        case SdkInitOutcome::Failure:
            Report(nlohmann::json{{"luaFun", "onInitFail"}, {"code", -1}, {"msg", "init failed"}}.dump(),
                   settings_.initDelaySeconds);
            break;
        case SdkInitOutcome::Never: break;
    }
}

void SimulatedSdk::Report(std::string json, double delaySeconds) {
    if (delaySeconds <= 0) {
        JavaBridge::SendMessage(settings_.sdkObject, std::string(kJavaCallLua), json);
        return;
    }
    pending_.push_back({engine::Time::realtimeSinceStartupAsDouble() + delaySeconds, std::move(json)});
}

JavaRef SimulatedSdk::MakeActivity() {
    auto activity = std::make_shared<JavaStandIn>(std::string(ActivityClass));
    const std::string cls = activity->className();

    // Defines a method of String parameters that answers nothing unless `body` does.
    auto define = [&](const std::string& method, std::vector<std::string> params,
                      std::function<JavaValue(const JavaArgs&)> body = nullptr, bool varargs = false) {
        activity->Define(method, params, [cls, method, params, body, varargs](const JavaArgs& args) {
            CheckStrings(cls, method, params, varargs, args);
            return body ? body(args) : JavaValue{};
        });
    };

    auto loginSuccess = [this](const JavaArgs&) {
        Report(nlohmann::json{{"luaFun", "onOrvelLoginSuccess"},
                              {"userId", "sim-" + engine::SystemInfo::deviceUniqueIdentifier()}}
                   .dump(),
               0);
        return JavaValue{};
    };

    define("onInit", {"gameId", "appKey"}, [this](const JavaArgs&) {
        BeginInit();
        return JavaValue{};
    });
    define("track", {"eventStr", "describe", "value"});
    define("autoLogin", {}, loginSuccess);
    define("gusetLogin", {}, loginSuccess);
    define("kxSDKLogin", {"type"}, loginSuccess);
    define("startSDKLoginView", {}, loginSuccess);
    define("onLogin", {}, loginSuccess);
    define("onChangeAccount", {}, loginSuccess);
    define("exitLogin", {});
    define("reportServerCode", {"serverId", "roleId", "roleName"});
    define("reportRoleLevel", {"level"});
    define("onRoleInfo", {"roleInfo"});
    define("requestSDKUserProfile", {});
    define("requestSDKRcharge", {"roleId", "roleName", "roleLevel", "serverId", "productId", "orderId", "expand"},
           [this](const JavaArgs& args) {
               Report(nlohmann::json{{"luaFun", "onOrvelPaySuccess"},
                                     {"productId", Text(args, 4)},
                                     {"orderId", Text(args, 5)}}
                          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                      0);
               return JavaValue{};
           });
    define("onPay", {"payInfo"}, [this](const JavaArgs& args) {
        Report(nlohmann::json{{"luaFun", "onOrvelPaySuccess"}, {"payInfo", Text(args, 0)}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
               0);
        return JavaValue{};
    });
    define("BindPlatform", {"type"});
    define("UnbindPlatform", {"type"});
    define("onShowExitDailog", {});
    define("getAppConfig", {});
    define("onShowPersonal", {});
    define("onShare", {"inviteCode", "img_id"});
    define("onShowUA", {});
    define("onAge_Appropriate", {});
    define("onShowAgeAppropriate", {});
    define("onShowKXWebDialog", {"url"});
    define("onJoinCommunity", {"url"});
    define("joinLiveRadioRoom", {});
    define("leaveLiveRadioRoom", {});
    define("joinLiveShowRoom", {});
    define("leaveLiveShowRoom", {});
    define("performLiveShowFeature", {"isOpen"});
    define("selectImage", {"source"});
    define("canAccessStorage", {}, [this](const JavaArgs&) { return JavaValue(settings_.permissionsGranted); });
    define("requestStorage", {});
    define("reqPermissions", {}, nullptr, true);
    define(
        "isHavePermissions", {}, [this](const JavaArgs&) { return JavaValue(settings_.permissionsGranted); }, true);
    define("donotDialogPermissions", {}, nullptr, true);

    activity->Define("SendScreenshotData", {"png"}, [cls](const JavaArgs& args) {
        if (args.size() != 1 || !std::holds_alternative<JavaBytes>(args[0])) {
            throw JavaException("java.lang.NoSuchMethodError", cls, "SendScreenshotData", "takes one byte[]");
        }
        return JavaValue{};
    });

    JavaRef resources = MakeDeviceObjects();
    activity->Define("getResources", {}, [resources](const JavaArgs&) { return JavaValue(resources); });
    return activity;
}

// getResources() -> getConfiguration() -> field "locale" -> getCountry(), as Android has them.
JavaRef SimulatedSdk::MakeDeviceObjects() {
    auto locale = std::make_shared<JavaStandIn>("java.util.Locale");
    locale->Define("getCountry", {}, [](const JavaArgs&) { return JavaValue(engine::SystemInfo::country()); });

    auto configuration = std::make_shared<JavaStandIn>("android.content.res.Configuration");
    configuration->SetField("locale", JavaRef(locale));

    auto resources = std::make_shared<JavaStandIn>("android.content.res.Resources");
    resources->Define("getConfiguration", {}, [configuration](const JavaArgs&) { return JavaValue(configuration); });
    return resources;
}

}  // namespace rook::android
